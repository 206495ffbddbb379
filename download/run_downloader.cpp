#include "download/run_downloader.h"

#include <windows.h>

#include "app/app_state.h"
#include "download/command_line.h"
#include "download/download_directory.h"
#include "download/download_paths.h"
#include "download/downloader_executable.h"
#include "download/downloader_process.h"
#include "download/file_size.h"
#include "download/messages.h"
#include "download/progress_monitor.h"
#include "download/run_rules.h"
#include "form/picture.h"
#include "res/resource_ids.h"

namespace download {

namespace {

const int kProgressPeriodMs = 500;

std::wstring FromSystemCodePage(const std::string& bytes) {
    if (bytes.empty()) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring text(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), &text[0], n);
    return text;
}

}  // namespace

bool MainWindowOpen() {
    return IsWindow(app::State().mainForm.Handle()) != FALSE;
}

bool OnConsoleOutput(const std::string& chunk) {
    if (MainWindowOpen()) app::State().mainForm.SetText(L"编辑框1", FromSystemCodePage(chunk));
    return false;
}

bool RunDownloader(const std::wstring& target, const std::wstring& url, const std::wstring& checksum,
                   int mode, std::wstring* refusal) {
    app::AppState& s = app::State();
    SetProgressBar(0);
    s.checksumPhaseSeen = false;  // a new run has shown no check yet

    DownloaderCommand command;
    command.executable = s.workDirectory + L"\\Vuoaria2c.exe";
    command.outputName = OutputFileName(target);
    command.url = DownloadAddress(url);
    command.allocation = AllocationMethod(DriveFileSystemName(target));
    command.checksum = checksum;
    command.directory = DirectoryOfPath(QualifyPath(target));
    std::wstring line = JoinArguments(DownloaderArguments(command));
    // Refused runs leave everything as it was.
    if (!IsAcceptableAddress(url)) {
        if (refusal) *refusal = UnsafeAddressMessage(url);
        return false;
    }
    if (!IsConfinedFileValue(command.outputName) || line.empty()) {
        if (refusal) *refusal = UnsafeFileMessage(L"", target);
        return false;
    }
    // Held open for the whole run, so the file that runs is the one checked.
    sys::FileHandle executable =
        LockDownloaderExecutable(command.executable, form::ResourceBytes(IDR_DOWNLOADER));
    if (!executable) {
        if (refusal) *refusal = kDownloaderMismatchMessage;
        return false;
    }

    if (!KeepForResume(FileSizeBytes(target))) DeleteFileW(target.c_str());
    s.mainForm.SetText(L"编辑框1", L"");
    s.mainForm.SetTimerPeriod(kProgressPeriodMs);
    ProcessOutput run = RunDownloaderProcess(command.executable, line, OnConsoleOutput);
    executable.reset();
    s.mainForm.SetTimerPeriod(0);

    if (!DownloadCompleted(run.output)) {
        DeleteFileW(target.c_str());
        return false;
    }
    return PassesSizeFloor(mode, FileSizeBytes(target));
}

}  // namespace download
