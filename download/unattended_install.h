// Installing downloaded files without questions, after a multi-task run's downloads with
// "下载后运行软件": an item whose catalog gives Silent, or a Windows Installer package,
// one after the other, each waited for, and only a file checked against its address's
// SHA-256 (one that is not is started the normal way, where its user sees it).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "download/download_job.h"
#include "download/download_view.h"
#include "download/flow_post_download.h"
#include "download/shell_open.h"

namespace download {

// The job's file is installed unattended: it has Silent or is a package (.msi), and its
// digest was checked.
bool InstallsUnattended(const DownloadJob& job);

// What the shell is asked to install the file without questions: the installer with
// Silent; a package through Windows Installer of the system directory,
// /i "<file>" /qn and then Silent. The file's path is quoted, so no name can add an
// option; Silent is the publisher's, as the parameter is.
ShellOpen UnattendedCommand(const FileToStart& file, const std::wstring& silent);

enum class InstallOutcome {
    Installed,
    RestartNeeded,  // installed; Windows must restart to finish (3010, 1641)
    Failed,         // the installer's exit code says so, or it could not be started
    Declined,       // the user said no to Windows' question for administrator rights
    Unwaited,       // started, but Windows named no process to wait for
    Skipped,        // not begun: the user cancelled, or the window closed, first
};

struct InstallResult {
    std::wstring title;
    InstallOutcome outcome = InstallOutcome::Failed;
    DWORD exitCode = 0;   // Failed: the installer's
    std::wstring reason;  // Failed without starting: the system's words for why
};

// What an installer's exit code says: 0 installed, 3010 and 1641 a restart needed,
// anything else failed.
InstallOutcome OutcomeOfExitCode(DWORD code);

// "已安装", "需要重启", "安装失败（1603：安装出错）", "安装失败（退出码 2）" ...
std::wstring InstallResultText(const InstallResult& result);

// The lines a run's summary ends with, one per item: "\r\n\r\n安装结果：\r\n甲：已安装";
// empty for none.
std::wstring InstallSummary(const std::vector<InstallResult>& results);

// Some results say the install did not end well: the summary is a warning.
bool AnyInstallFailed(const std::vector<InstallResult>& results);
// The titles of the results that did not end well.
std::vector<std::wstring> TitlesNotInstalled(const std::vector<InstallResult>& results);

struct ToInstall {
    std::wstring title;
    FileToStart file;
    std::wstring silent;
};

// Installs each in order, the next once the one before has ended, while the window
// answers; the page names each. "取消下载" skips those not yet begun; a window that
// closes also stops the wait for the one running (which goes on by itself).
std::vector<InstallResult> InstallInTurn(FlowContext& flow, const std::vector<ToInstall>& installs);

}  // namespace download
