// Downloaded files started as Explorer starts them, through the shell: a package by
// Windows Installer, a batch file by the command interpreter, each with the catalog's
// parameter, in the download folder; in a multi-task run one after the other.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "app/tests/download_window.h"
#include "download/messages.h"
#include "download/shell_open.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "tests/support/gui_driver.h"

namespace download {
namespace {

std::wstring ServedItem(const std::wstring& title, const std::wstring& served, const std::wstring& file,
                        const std::wstring& parameter) {
    return L"[" + title + L"]\r\nType=T\r\nSoftUrl={SERVER}/run/drive_d/" + served + L"\r\nFile=" + file +
           L"\r\nparameter=" + parameter + L"\r\n";
}

std::wstring InstalledFile() {
    wchar_t common[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common);
    return std::wstring(common) + L"\\KQTestInstall\\installed.txt";
}

class StartTest : public DownloadWindowTest {
protected:
    void TearDown() override {
        Form().SetChecked(app::kRunAfterDownloadCheckBox, false);
        DownloadWindowTest::TearDown();
    }
    void RunAfterDownload() { Form().SetChecked(app::kRunAfterDownloadCheckBox, true); }
};

TEST_F(StartTest, APackageIsInstalledByWindowsInstaller) {
    ASSERT_TRUE(test::RemoveTestPackage());
    ASSERT_FALSE(Exists(InstalledFile()));
    ASSERT_TRUE(CopyFileW(test::FixturePath(L"installer.msi").c_str(), L"D:\\installer.msi", FALSE));
    Open(Catalog(ServedItem(L"安装包", L"installer.msi", L"installer.msi", L"/qn")));
    RunAfterDownload();
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"安装包")});
    EXPECT_TRUE(test::WaitUntil([] { return Exists(InstalledFile()); }, 60000));
    EXPECT_EQ(test::ReadFileBytes(InstalledFile()), "Installed by the test package.\r\n");
    EXPECT_TRUE(test::RemoveTestPackage());
    DeleteFileW(L"D:\\installer.msi");
}

TEST_F(StartTest, ABatchFileRunsWithItsParameterInTheDownloadFolder) {
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\run.bat", "@echo off\r\n>\"%~2\" echo %~1\r\n>>\"%~2\" cd\r\n"));
    std::wstring written = Target(L"bat-ran.txt");
    Remove(written);
    Open(Catalog(ServedItem(L"批处理", L"run.bat", L"run it.bat", L"\"hello world\" " + written)));
    RunAfterDownload();
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"批处理")});
    const std::string expected = "hello world\r\nD:\\ZEZurarozu\r\n";
    // The batch file writes its two lines one after the other.
    EXPECT_TRUE(
        test::WaitUntil([&] { return test::ReadFileBytes(written).size() >= expected.size(); }, 20000));
    EXPECT_EQ(test::ReadFileBytes(written), expected);
    DeleteFileW(L"D:\\run.bat");
}

ShellOpen asked;
DWORD answer = 0;

ShellOpened AnswerWithoutStarting(const ShellOpen& open) {
    asked = open;
    ShellOpened opened;
    opened.error = answer;
    return opened;
}

// Windows asks for administrator rights for most installers. A user who answers No
// has decided: no error box, only the download's completion. Any other refusal is said.
TEST_F(StartTest, DecliningWindowsQuestionIsNoError) {
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\setup.exe", "MZ needs an administrator"));
    Open(Catalog(ServedItem(L"安装程序", L"setup.exe", L"setup.exe", L"/S /D=C:\\Tools")));
    RunAfterDownload();
    ShellOpener shell = SetShellOpener(AnswerWithoutStarting);
    struct Case {
        DWORD answer;
        size_t messages;
    } cases[] = {{ERROR_CANCELLED, 1}, {ERROR_ACCESS_DENIED, 2}};
    for (const Case& c : cases) {
        answer = c.answer;
        asked = {};
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(0);
        ASSERT_EQ(ok.Texts().size(), c.messages) << c.answer;
        EXPECT_EQ(ok.Texts().back(), CompletionMessage(L"安装程序"));
        if (c.messages == 2) {
            EXPECT_EQ(ok.Texts()[0].rfind(StartFailureMessage(Target(L"setup.exe"), L""), 0), 0u);
        }
        EXPECT_EQ(asked.verb, L"open");
        EXPECT_EQ(asked.file, Target(L"setup.exe"));
        EXPECT_EQ(asked.parameters, L"/S /D=C:\\Tools");
        EXPECT_EQ(asked.directory, DownloadDirectory());
        EXPECT_EQ(asked.owner, Form().Handle());
    }
    SetShellOpener(shell);
    DeleteFileW(L"D:\\setup.exe");
}

// In a multi-task run the next file starts only once the one started before it has
// ended, while the downloads go on. The first item is a copy of the downloader, which,
// started with its parameter, takes some seconds to fetch a file; the second a batch
// file that leaves a mark.
TEST_F(StartTest, AMultiTaskRunStartsOneFileAtATime) {
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\tool.exe", form::ResourceBytes(IDR_DOWNLOADER)));
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\mark.bat", "@echo off\r\n>\"%~1\" echo started\r\n"));
    const size_t kFetched = 600000;
    std::wstring fetched = Target(L"fetched.bin"), mark = Target(L"mark.txt");
    Remove(fetched);
    Remove(mark);
    Open(Catalog(ServedItem(L"甲", L"tool.exe", L"tool.exe",
                            L"--dir=D:\\ZEZurarozu -ofetched.bin {SERVER}/gen/" + std::to_wstring(kFetched) +
                                L"?rate=60000") +
                 ServedItem(L"乙", L"mark.bat", L"mark.bat", mark)),
         2);
    form::ListView list = Form().List(app::kItemListView);
    list.SetChecked(0, true);
    list.SetChecked(1, true);
    RunAfterDownload();
    test::MessageBoxAnswerer ok(IDOK);
    ClickControl(app::kDownloadTickedButton);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"")});

    // Both downloads are done; the first file still runs (its fetch not yet there, or
    // the downloader's control file beside it), and the second waits for it.
    auto firstRuns = [&] { return !Exists(fetched) || Exists(fetched + L".aria2"); };
    bool waited = false, markedEarly = false;
    DWORD until = GetTickCount() + 60000;
    while (firstRuns() && GetTickCount() < until) {
        waited = true;
        markedEarly = markedEarly || Exists(mark);
        test::Pump(100);
    }
    EXPECT_TRUE(waited) << "the first file had ended before the run did: nothing was shown";
    EXPECT_FALSE(markedEarly) << "the second file started while the first ran";
    EXPECT_TRUE(test::WaitUntil([&] { return Exists(mark); }, 20000)) << "the second file never started";
    EXPECT_TRUE(test::ReadFileBytes(fetched) == Generated(kFetched));

    for (const wchar_t* f : {L"tool.exe", L"mark.bat", L"fetched.bin", L"mark.txt"}) Remove(Target(f));
    DeleteFileW(L"D:\\tool.exe");
    DeleteFileW(L"D:\\mark.bat");
}

}  // namespace
}  // namespace download
