#include "download/post_download.h"

#include <windows.h>

#include "app/app_state.h"
#include "download/messages.h"
#include "form/message_box.h"

namespace download {

namespace {

int64_t FreeKiBOfDrive(const std::wstring& driveLetter) {
    ULARGE_INTEGER available = {};
    std::wstring root = driveLetter + L":\\";
    if (!GetDiskFreeSpaceExW(root.c_str(), &available, nullptr, nullptr)) return -1;
    return int64_t(available.QuadPart / 1024);
}

}  // namespace

void ReportDownloadFailure(const DownloadJob& job) {
    app::AppState& s = app::State();
    std::wstring drive = s.downloadDirectory.substr(0, 1);
    std::wstring text = FailureMessage(FreeKiBOfDrive(drive), s.checksumPhaseSeen, job.title, drive);
    form::ShowMessage(text, MB_OK | MB_ICONWARNING);
}

void StartDownloadedFile(const std::wstring& runPath, const std::wstring& parameter) {
    if (!app::State().mainForm.IsChecked(L"选择框2")) return;
    // The path quoted, so a blank in it cannot split it into program and arguments.
    std::wstring line = L"\"" + runPath + L"\" " + parameter;
    line.push_back(L'\0');
    STARTUPINFOW si = {sizeof si};
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(runPath.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return;
    WaitForInputIdle(pi.hProcess, 1000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

void ShowCompletionMessage(const std::wstring& title) {
    form::ShowMessage(CompletionMessage(title), MB_OK | MB_ICONINFORMATION);
}

}  // namespace download
