#include "download/post_download.h"

#include <windows.h>

#include "download/file_size.h"
#include "sys/arguments.h"
#include "sys/error_text.h"
#include "sys/process.h"

namespace download {

Report ReportDownloadFailure(const FlowContext& flow, const DownloadJob& job, const Failure& failure) {
    std::wstring drive = flow.downloadDirectory.substr(0, 1);
    int64_t free = FreeBytes(drive + L":\\");
    return DownloadFailureReport(failure, free < 0 ? -1 : free / 1024, flow.state.checksumPhaseSeen,
                                 job.title, drive);
}

bool StartDownloadedFile(DownloadView& view, const std::wstring& runPath, const std::wstring& parameter) {
    if (!view.RunAfterDownload()) return true;
    // The path quoted, so a blank in it cannot split it into program and arguments;
    // the catalog's parameter follows as the catalog wrote it.
    DWORD error = 0;
    sys::Handle process =
        sys::StartProcess({runPath, sys::QuoteArgument(runPath) + L" " + parameter}, &error);
    if (!process) {
        view.Tell(StartFailureMessage(runPath, sys::SystemErrorText(error)), MessageKind::Warning);
        return false;
    }
    WaitForInputIdle(process.get(), 1000);
    return true;
}

void ShowCompletionMessage(DownloadView& view, const std::wstring& title) {
    view.Tell(CompletionMessage(title), MessageKind::Information);
}

}  // namespace download
