#include "download/post_download.h"

#include <windows.h>

#include "download/messages.h"
#include "form/message_box.h"
#include "sys/arguments.h"
#include "sys/process.h"

namespace download {

namespace {

int64_t FreeKiBOfDrive(const std::wstring& driveLetter) {
    ULARGE_INTEGER available = {};
    std::wstring root = driveLetter + L":\\";
    if (!GetDiskFreeSpaceExW(root.c_str(), &available, nullptr, nullptr)) return -1;
    return int64_t(available.QuadPart / 1024);
}

}  // namespace

void ReportDownloadFailure(const FlowContext& flow, const DownloadJob& job) {
    std::wstring drive = flow.downloadDirectory.substr(0, 1);
    std::wstring text = FailureMessage(FreeKiBOfDrive(drive), flow.state.checksumPhaseSeen, job.title, drive);
    form::ShowMessage(text, MB_OK | MB_ICONWARNING);
}

void StartDownloadedFile(DownloadView& view, const std::wstring& runPath, const std::wstring& parameter) {
    if (!view.RunAfterDownload()) return;
    // The path quoted, so a blank in it cannot split it into program and arguments;
    // the catalog's parameter follows as the catalog wrote it.
    sys::Handle process = sys::StartProcess({runPath, sys::QuoteArgument(runPath) + L" " + parameter});
    if (process) WaitForInputIdle(process.get(), 1000);
}

void ShowCompletionMessage(const std::wstring& title) {
    form::ShowMessage(CompletionMessage(title), MB_OK | MB_ICONINFORMATION);
}

}  // namespace download
