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

// The system's own words for an error code, without the line break it ends with.
std::wstring SystemErrorText(DWORD error) {
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring said = n ? std::wstring(text, n) : L"错误 " + std::to_wstring(error);
    if (text) LocalFree(text);
    while (!said.empty() && (said.back() == L'\n' || said.back() == L'\r' || said.back() == L' '))
        said.pop_back();
    return said;
}

}  // namespace

void ReportDownloadFailure(const FlowContext& flow, const DownloadJob& job) {
    std::wstring drive = flow.downloadDirectory.substr(0, 1);
    std::wstring text = FailureMessage(FreeKiBOfDrive(drive), flow.state.checksumPhaseSeen, job.title, drive);
    form::ShowMessage(text, MB_OK | MB_ICONWARNING);
}

bool StartDownloadedFile(DownloadView& view, const std::wstring& runPath, const std::wstring& parameter) {
    if (!view.RunAfterDownload()) return true;
    // The path quoted, so a blank in it cannot split it into program and arguments;
    // the catalog's parameter follows as the catalog wrote it.
    DWORD error = 0;
    sys::Handle process =
        sys::StartProcess({runPath, sys::QuoteArgument(runPath) + L" " + parameter}, &error);
    if (!process) {
        form::ShowMessage(StartFailureMessage(runPath, SystemErrorText(error)), MB_OK | MB_ICONWARNING);
        return false;
    }
    WaitForInputIdle(process.get(), 1000);
    return true;
}

void ShowCompletionMessage(const std::wstring& title) {
    form::ShowMessage(CompletionMessage(title), MB_OK | MB_ICONINFORMATION);
}

}  // namespace download
