// One download through the downloader: prepares the partial file, runs the
// downloader with its output shown to the progress monitor, judges the outcome,
// checks the file against the catalog's digests and only then puts it in place.
#pragma once
#include <string>

#include "download/download_view.h"
#include "download/item_hash.h"

namespace download {

enum class RunOutcome {
    Completed,   // the target holds the downloaded (and, with digests, matching) file
    Failed,      // the downloader did not finish, or the file is too small or unreadable
    Refused,     // nothing ran: refusal says why
    Mismatched,  // the finished file's digest is not the catalog's: it was deleted
    Cancelled,   // the user stopped it: the partial file and aria2c's control file stay
};

// The downloader writes to PartialPath(target); a partial file is continued only
// when it is over 4096 KiB and aria2c's control file lies beside it, else it starts
// over. A run that does not complete deletes its own partial file and never touches
// an existing target. Completion is the completion text at the end of the output
// (and, in mode 2, a file over 1024 KiB).
RunOutcome RunDownloader(FlowContext& flow, const std::wstring& target, const std::wstring& url,
                         const std::wstring& checksum, int mode, const ExpectedHash& expected = {},
                         std::wstring* refusal = nullptr);

}  // namespace download
