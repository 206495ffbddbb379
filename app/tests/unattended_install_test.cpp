// A multi-task run with "下载后运行软件" installs what it can without questions: a checked
// installer with Silent and a checked package, one after the other in the test prefix,
// then starts the rest the normal way; its summary says each install's result, and the
// rows show what is installed now.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_events.h"
#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "app/tests/download_window.h"
#include "download/downloader_process.h"
#include "download/messages.h"
#include "download/shell_open.h"
#include "tests/support/gui_driver.h"

namespace download {
namespace {

const wchar_t kQuietKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KorvelQuietTest";
const int kStateColumn = 5;

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

std::wstring QuietValue(const wchar_t* name) {
    wchar_t value[64] = {};
    DWORD size = sizeof value;
    if (SHGetValueW(HKEY_CURRENT_USER, kQuietKey, name, nullptr, value, &size) != ERROR_SUCCESS)
        return L"(none)";
    return value;
}

// What the shell was asked, in order. visible-quiet.exe is not started (it would wait
// for a user), and for declined.exe the user says no to Windows' question for
// administrator rights; everything else goes to the real shell.
std::vector<ShellOpen> asked;
ShellOpener realShell = nullptr;

ShellOpened RecordAndOpen(const ShellOpen& open) {
    asked.push_back(open);
    std::wstring name = PathFindFileNameW(open.file.c_str());
    if (name == L"visible-quiet.exe") return {};
    if (name == L"declined.exe") return {ERROR_CANCELLED};
    return realShell(open);
}

class UnattendedInstallTest : public DownloadWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(CopyFileW(test::FixturePath(L"quiet.exe").c_str(), L"D:\\quiet.exe", FALSE));
        ASSERT_TRUE(CopyFileW(test::FixturePath(L"installer.msi").c_str(), L"D:\\installer.msi", FALSE));
        quietSha_ = Sha256Of(test::ReadFileBytes(L"D:\\quiet.exe"));
        packageSha_ = Sha256Of(test::ReadFileBytes(L"D:\\installer.msi"));
        Uninstall();
        asked.clear();
        realShell = SetShellOpener(RecordAndOpen);
    }
    void TearDown() override {
        SetShellOpener(realShell);
        Form().SetChecked(app::kRunAfterDownloadCheckBox, false);
        Uninstall();
        DeleteFileW(L"D:\\quiet.exe");
        DeleteFileW(L"D:\\installer.msi");
        DownloadWindowTest::TearDown();
    }
    static void Uninstall() {
        test::RemoveTestPackage();
        SHDeleteKeyW(HKEY_CURRENT_USER, kQuietKey);
    }
    // An item served from D:, of the one category T.
    static std::wstring Served(const std::wstring& title, const std::wstring& served,
                               const std::wstring& file, const std::wstring& more) {
        return Item(title, L"{SERVER}/run/drive_d/" + served, file, more);
    }
    // Ticks every row, runs the batch with "下载后运行软件" and answers its summary.
    std::vector<std::wstring> RunBatch() {
        form::ListView list = Form().List(app::kItemListView);
        for (int i = 0; i < list.RowCount(); ++i) list.SetChecked(i, true);
        Form().SetChecked(app::kRunAfterDownloadCheckBox, true);
        test::MessageBoxAnswerer ok(IDOK);
        ClickControl(app::kDownloadTickedButton);
        return ok.Texts();
    }
    std::vector<std::wstring> States() {
        form::ListView list = Form().List(app::kItemListView);
        std::vector<std::wstring> states;
        for (int i = 0; i < list.RowCount(); ++i) states.push_back(list.Text(i, kStateColumn));
        return states;
    }

    std::wstring quietSha_, packageSha_;
};

TEST_F(UnattendedInstallTest, CheckedInstallersInstallInTurnAndTheRestStartAfterThem) {
    std::wstring mark = Target(L"mark.txt");
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\mark.bat", "@echo off\r\n>\"%~1\" echo started\r\n"));
    Open(Catalog(Served(L"甲", L"quiet.exe", L"quiet.exe",
                        L"SHA256=" + quietSha_ +
                            L"\r\nSilent=/S\r\nInstalled=KorvelQuietTest\r\nVersion=2.1\r\n") +
                 Served(L"乙", L"installer.msi", L"installer.msi",
                        L"SHA256=" + packageSha_ + L"\r\nInstalled=" + test::kTestPackageCode +
                            L"\r\nVersion=1.0.0\r\n") +
                 Served(L"丙", L"mark.bat", L"mark.bat", L"parameter=" + mark + L"\r\n") +
                 // Silent, but nothing vouches for the file: started where its user sees it.
                 Served(L"丁", L"quiet.exe", L"visible-quiet.exe", L"Silent=/S\r\n")),
         2);
    ASSERT_EQ(States(), (std::vector<std::wstring>{L"", L"", L"", L""}));

    EXPECT_EQ(RunBatch(), std::vector<std::wstring>{CompletionMessage(L"") +
                                                    L"\r\n\r\n安装结果：\r\n甲：已安装\r\n乙：已安装"});
    EXPECT_EQ(QuietValue(L"Quietly"), L"1") << "the installer asked its questions";
    EXPECT_EQ(States(), (std::vector<std::wstring>{L"已安装 2.1", L"已安装 1.0.0", L"", L""}));
    // The files started the normal way start in turn, each once the one before has ended.
    EXPECT_TRUE(test::WaitUntil([&] { return Exists(mark) && asked.size() == 4; }, 20000));
    ASSERT_EQ(asked.size(), 4u);
    struct Expected {
        std::wstring file, parameters;
    } expected[] = {
        {Target(L"quiet.exe"), L"/S"},
        {SystemFolder() + L"\\msiexec.exe", L"/i \"" + Target(L"installer.msi") + L"\" /qn"},
        {Target(L"mark.bat"), mark},
        {Target(L"visible-quiet.exe"), L""},
    };
    for (size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].file, expected[i].file) << i;
        EXPECT_EQ(asked[i].parameters, expected[i].parameters) << i;
        EXPECT_EQ(asked[i].directory, DownloadDirectory()) << i;
    }
    DeleteFileW(L"D:\\mark.bat");
}

TEST_F(UnattendedInstallTest, TheSummaryNamesEachInstallersExitCodeAndARefusal) {
    std::wstring items;
    struct Case {
        const wchar_t *title, *code, *said;
    } cases[] = {
        {L"甲", L"1603", L"安装失败（1603：安装出错）"},
        {L"乙", L"1602", L"安装失败（1602：安装被取消）"},
        {L"丙", L"3010", L"需要重启"},
        {L"丁", L"5", L"安装失败（退出码 5）"},
        {L"戊", nullptr, L"未安装（没有得到管理员权限）"},
    };
    std::wstring summary = CompletionMessage(L"") + L"\r\n\r\n安装结果：";
    for (const Case& c : cases) {
        std::wstring code = c.code ? c.code : L"0";
        items += Served(c.title, L"quiet.exe", c.code ? L"code-" + code + L".exe" : L"declined.exe",
                        L"SHA256=" + quietSha_ + L"\r\nSilent=/S /code=" + code + L"\r\n");
        summary += std::wstring(L"\r\n") + c.title + L"：" + c.said;
    }
    Open(Catalog(items), 2);
    EXPECT_EQ(RunBatch(), std::vector<std::wstring>{summary});
    EXPECT_EQ(asked.size(), 5u) << "each installed once, none started again the normal way";
    // What did not install keeps its tick, for another try.
    form::ListView list = Form().List(app::kItemListView);
    std::vector<bool> ticks;
    for (int i = 0; i < list.RowCount(); ++i) ticks.push_back(list.IsChecked(i));
    EXPECT_EQ(ticks, (std::vector<bool>{true, true, false, true, true}));
}

std::wstring pageWhileInstalling;

void CALLBACK CancelOnceTheFirstInstallRuns(HWND, UINT, UINT_PTR timer, DWORD) {
    if (asked.empty()) return;
    KillTimer(nullptr, timer);
    form::Form& f = app::State().mainForm;
    pageWhileInstalling = f.GetText(app::kItemCaption) + f.GetText(app::kItemLabel) + L" " +
                          f.GetText(app::kJobCountLabel) + L" " + f.GetText(app::kSpeedLabel);
    app::OnCancelDownload();
}

// An installer is never stopped halfway: "取消下载" lets the running one end, and begins no other.
TEST_F(UnattendedInstallTest, CancelLetsTheRunningInstallEndAndBeginsNoOther) {
    Open(Catalog(Served(L"甲", L"quiet.exe", L"slow.exe",
                        L"SHA256=" + quietSha_ + L"\r\nSilent=/S /sleep=1500\r\n") +
                 Served(L"乙", L"quiet.exe", L"next.exe", L"SHA256=" + quietSha_ + L"\r\nSilent=/S\r\n")),
         2);
    SetTimer(nullptr, 0, 50, CancelOnceTheFirstInstallRuns);
    EXPECT_EQ(RunBatch(),
              std::vector<std::wstring>{CompletionMessage(L"") +
                                        L"\r\n\r\n安装结果：\r\n甲：已安装\r\n乙：未安装（已取消）"});
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(QuietValue(L"DisplayVersion"), L"2.1") << "the running install was not waited for";
    EXPECT_EQ(pageWhileInstalling, L"正在安装:甲 1/2 ") << "the page showed no install, or old figures";
    form::ListView list = Form().List(app::kItemListView);
    EXPECT_FALSE(list.IsChecked(0));
    EXPECT_TRUE(list.IsChecked(1));
}

void CALLBACK CancelTheSlowDownload(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!DownloaderRunning() || app::State().mainForm.GetText(app::kItemLabel) != L"乙") return;
    KillTimer(nullptr, timer);
    app::OnCancelDownload();
}

// A cancel during the downloads installs and starts nothing; what was downloaded for it
// keeps its tick, for the next run to find.
TEST_F(UnattendedInstallTest, ACancelDuringTheDownloadsInstallsNothing) {
    Open(Catalog(Served(L"甲", L"quiet.exe", L"first.exe", L"SHA256=" + quietSha_ + L"\r\nSilent=/S\r\n") +
                 Item(L"乙", L"{SERVER}/gen/3000000?cap=150000", L"slow.bin")),
         2);
    SetTimer(nullptr, 0, 50, CancelTheSlowDownload);
    EXPECT_EQ(RunBatch(), std::vector<std::wstring>{L"已取消下载。此前完成 1 个：甲"});
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(QuietValue(L"DisplayVersion"), L"(none)");
    form::ListView list = Form().List(app::kItemListView);
    EXPECT_TRUE(list.IsChecked(0));
    EXPECT_TRUE(list.IsChecked(1));
}

}  // namespace
}  // namespace download
