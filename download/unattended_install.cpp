/*
 * Runs checked downloads as unattended installs and reports how each ended. InstallsUnattended
 * picks the jobs, and UnattendedCommand builds the shell command, running msiexec for a .msi.
 * InstallInTurn opens each installer through the shell in order and waits for it while the window
 * answers. The exit code is mapped to an outcome, and InstallResultText and InstallSummary turn
 * the outcomes into the texts shown.
 */
#include "download/unattended_install.h"

#include "download/messages.h"
#include "download/target_paths.h"
#include "form/message_loop.h"
#include "sys/arguments.h"
#include "sys/error_text.h"
#include "sys/text.h"

namespace download {

namespace {

// A case-insensitive ".msi" ending. The name must be longer than the extension, so ".msi" alone is
// no package.
bool IsPackage(const std::wstring& file) {
    const std::wstring extension = L".msi";
    return file.size() > extension.size() &&
           sys::EqualsNoCase(std::wstring_view(file).substr(file.size() - extension.size()), extension);
}

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    // GetSystemDirectoryW returns 0 on failure and a larger size when the buffer is too small;
    // both give an empty string here.
    return n > 0 && n < MAX_PATH ? std::wstring(folder, n) : std::wstring();
}

// "1603", or "0x80070005" for a code beyond the small numbers installers return.
std::wstring CodeText(DWORD code) {
    // Example: 1603 gives "1603", while 0x80070005 or even 0x10000 gives eight hex digits.
    if (code <= 0xFFFF) return std::to_wstring(code);
    wchar_t text[16];
    swprintf(text, 16, L"0x%08X", unsigned(code));
    return text;
}

// Waits for the installer to end while the window answers; false when the window
// closed first.
bool WaitForEnd(FlowContext& flow, HANDLE process) {
    bool ended = false;
    form::RunKeepingWindowsAlive(
        [&](const volatile LONG& stop) {
            while (!stop && !ended) ended = WaitForSingleObject(process, 200) != WAIT_TIMEOUT;
        },
        [&] { return !flow.state.quitRequested; });
    return ended;
}

// Installed, or installed until Windows restarts.
bool EndedWell(const InstallResult& result) {
    return result.outcome == InstallOutcome::Installed || result.outcome == InstallOutcome::RestartNeeded;
}

InstallResult Install(FlowContext& flow, const ToInstall& item) {
    InstallResult result{item.title};
    ShellOpened opened = OpenThroughShell(UnattendedCommand(item.file, item.silent));
    // ERROR_CANCELLED from the shell is taken as declined rather than as a failure with a reason.
    if (opened.error == ERROR_CANCELLED) {
        result.outcome = InstallOutcome::Declined;
        return result;
    }
    if (opened.error) {
        result.reason =
            FilledSystemText(sys::SystemErrorText(opened.error), FileNameOfPath(item.file.path, true));
        return result;
    }
    // Opened without a process handle, so there is nothing to wait on.
    if (!opened.process) {
        result.outcome = InstallOutcome::Unwaited;
        return result;
    }
    // The window closed first; the installer is not stopped by this code and its exit code is not
    // read.
    if (!WaitForEnd(flow, opened.process.get())) {
        result.outcome = InstallOutcome::Skipped;
        return result;
    }
    GetExitCodeProcess(opened.process.get(), &result.exitCode);
    result.outcome = OutcomeOfExitCode(result.exitCode);
    return result;
}

}  // namespace

bool InstallsUnattended(const DownloadJob& job) {
    // Only digest-checked jobs qualify, and only with silent parameters or as a package.
    return job.digestChecked && (!job.silent.empty() || IsPackage(job.file));
}

ShellOpen UnattendedCommand(const FileToStart& file, const std::wstring& silent) {
    // A non-package runs itself with silent as its parameters. A package runs msiexec with /i, the
    // quoted path and /qn, then silent if it is given.
    if (!IsPackage(file.path)) return {L"open", file.path, silent, file.directory, file.owner};
    std::wstring parameters = L"/i " + sys::QuoteArgument(file.path) + L" /qn";
    if (!silent.empty()) parameters += L" " + silent;
    return {L"open", SystemFolder() + L"\\msiexec.exe", parameters, file.directory, file.owner};
}

// 0 means installed, 3010 and 1641 mean a restart is needed, and any other code is a failure.
InstallOutcome OutcomeOfExitCode(DWORD code) {
    switch (code) {
        case 0:
            return InstallOutcome::Installed;
        case 3010:  // ERROR_SUCCESS_REBOOT_REQUIRED
        case 1641:  // ERROR_SUCCESS_REBOOT_INITIATED
            return InstallOutcome::RestartNeeded;
        default:
            return InstallOutcome::Failed;
    }
}

std::wstring InstallResultText(const InstallResult& result) {
    switch (result.outcome) {
        case InstallOutcome::Installed:
            return L"已安装";
        case InstallOutcome::RestartNeeded:
            return L"需要重启";
        case InstallOutcome::Declined:
            return L"未安装（没有得到管理员权限）";
        case InstallOutcome::Unwaited:
            return L"已启动（无法等到它结束）";
        case InstallOutcome::Skipped:
            return L"未安装（已取消）";
        case InstallOutcome::Failed:
            break;
    }
    // For a failure, a reason from opening the installer comes before the exit code.
    if (!result.reason.empty()) return L"安装失败（" + result.reason + L"）";
    switch (result.exitCode) {
        case 1602:  // ERROR_INSTALL_USEREXIT
            return L"安装失败（1602：安装被取消）";
        case 1603:  // ERROR_INSTALL_FAILURE
            return L"安装失败（1603：安装出错）";
        case 1618:  // ERROR_INSTALL_ALREADY_RUNNING
            return L"安装失败（1618：另一个安装正在进行）";
        default:
            return L"安装失败（退出码 " + CodeText(result.exitCode) + L"）";
    }
}

std::wstring InstallSummary(const std::vector<InstallResult>& results) {
    // Empty for no results, so a caller can append the summary unconditionally; otherwise it opens
    // with two line breaks, then gives one line per item in order.
    if (results.empty()) return {};
    std::wstring text = L"\r\n\r\n安装结果：";
    for (const InstallResult& r : results) text += L"\r\n" + r.title + L"：" + InstallResultText(r);
    return text;
}

bool AnyInstallFailed(const std::vector<InstallResult>& results) {
    // Declined, Unwaited and Skipped count as not installed, as well as Failed.
    return !TitlesNotInstalled(results).empty();
}

std::vector<std::wstring> TitlesNotInstalled(const std::vector<InstallResult>& results) {
    std::vector<std::wstring> titles;
    for (const InstallResult& r : results)
        if (!EndedWell(r)) titles.push_back(r.title);
    return titles;
}

std::vector<InstallResult> InstallInTurn(FlowContext& flow, const std::vector<ToInstall>& installs) {
    std::vector<InstallResult> results;
    if (installs.empty()) return results;
    // Clears an earlier cancel so it does not skip every install; installsUnderWay is true only
    // during the loop.
    flow.state.cancelRequested = false;
    flow.state.installsUnderWay = true;
    for (size_t i = 0; i < installs.size(); ++i) {
        // An installer is never stopped halfway: a cancel leaves the rest unbegun.
        if (flow.state.StopRequested()) {
            results.push_back({installs[i].title, InstallOutcome::Skipped});
            continue;
        }
        // Position is 1-based: the first of three shows 1 of 3.
        flow.view.ShowInstalling(installs[i].title, int(i) + 1, int(installs.size()));
        results.push_back(Install(flow, installs[i]));
    }
    flow.state.installsUnderWay = false;
    return results;
}

}  // namespace download
