#include "download/transfer_verify.h"

#include "form/message_loop.h"
#include "sys/file_digest.h"

namespace download {

Verdict VerifyFile(FlowContext& flow, const sys::HeldFile& file, const ExpectedHash& expected) {
    DownloadView& view = flow.view;
    view.ShowVerifying();
    sys::FileDigests digests;
    bool read = false;
    form::RunKeepingWindowsAlive(
        [&](const volatile LONG& stop) {
            read = file.Rewind() && sys::DigestOpenFile(file.get(), digests, &stop);
        },
        [&] { return view.WindowOpen() && !flow.state.cancelRequested; });
    if (!read) return Verdict::Unknown;
    return HashMatches(expected, digests) ? Verdict::Matches : Verdict::Differs;
}

}  // namespace download
