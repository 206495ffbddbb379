/*
 * Hashes the held file while the window answers, and compares the digests with the catalog's.
 */
#include "download/transfer_verify.h"

#include "form/message_loop.h"
#include "sys/file_digest.h"

namespace download {

Verdict VerifyFile(FlowContext& flow, const sys::HeldFile& file, const ExpectedHash& expected) {
    flow.view.ShowVerifying();
    sys::FileDigests digests;
    bool read = false;
    form::RunKeepingWindowsAlive(
        [&](const volatile LONG& stop) {
            // Rewinds first so the digest covers the file from its first byte, and passes the stop
            // flag on to the reading.
            read = file.Rewind() && sys::DigestOpenFile(file.get(), digests, &stop);
        },
        [&] { return !flow.state.StopRequested(); });
    // A failed or abandoned read gives Unknown, never Differs.
    if (!read) return Verdict::Unknown;
    return HashMatches(expected, digests) ? Verdict::Matches : Verdict::Differs;
}

}  // namespace download
