// The transfer: one download through the downloader. It asks the server what the file
// is, keeps or discards the partial file (transfer_record.h), runs the downloader with
// its output shown to the progress monitor (again after a short pause, or from the next
// address, when its verdict is a failure that may pass), checks the file against the
// catalog's digests and only then puts it in place.
#pragma once
#include <string>
#include <vector>

#include "download/download_view.h"
#include "download/downloader_output.h"
#include "download/item_hash.h"
#include "download/job_result.h"

namespace download {

// The downloader writes to PartialPath(target) from addresses (the first and its
// backups): with a digest from all at once, else from one after another. A partial
// file is continued while the server's file is the same one, it is over 4096 KiB
// and aria2c's control file lies beside it, and it is not a week old; one whose
// transfer completed is checked and moved without fetching it again. Whatever does
// not complete stays for the next try; only bytes that fail the digest are deleted,
// and an existing target is never touched but by the final move. Completion is
// exit status 0 with the completion text at the end of the output (and, in mode 2,
// a file over 1024 KiB). The finished file is checked through a hold that keeps others
// from writing to it, and the file that then lies at the target is held for the
// caller once it is known to be the one checked.
//
// Downloaded: the target holds the downloaded (and, with digests, matching) file, held.
// Cancelled: the user stopped it, or the window closed; what was fetched stays.
// Failed, with the report that tells of the item (title) why: nothing ran (an address or
// file name refused, the downloader not the program's own), the drive cannot hold what
// the download still needs, the downloader did not finish or the file is too small or
// unreadable (a failure that may pass says so), the finished file's digest is not the
// catalog's (it was deleted), it could not take the target's place (it stays), or
// another file took its place before the move (that one was deleted).
JobResult Transfer(FlowContext& flow, const std::wstring& title, const std::wstring& target,
                   const std::vector<std::wstring>& addresses, const std::wstring& checksum, int mode,
                   const ExpectedHash& expected = {});

}  // namespace download
