/*
 * Shows the verifying state, hashes the file off the window's thread while messages keep flowing,
 * then compares the digests with the expected hash.
 */
#include "download/verify_file.h"

#include "form/message_loop.h"
#include "sys/file_digest.h"

namespace download {

Verdict VerifyFile(DownloadView& view, const std::wstring& path, const ExpectedHash& expected) {
    view.ShowVerifying();
    sys::FileDigests digests;
    bool read = false;
    form::RunKeepingWindowsAlive(
        [&](const volatile LONG& stop) { read = sys::DigestFile(path, digests, &stop); },
        [&view] { return view.WindowOpen(); });
    // A read that failed or was stopped gives Unknown.
    if (!read) return Verdict::Unknown;
    return HashMatches(expected, digests) ? Verdict::Matches : Verdict::Differs;
}

}  // namespace download
