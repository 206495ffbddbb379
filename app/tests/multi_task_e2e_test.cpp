// The ticked rows of the list view, one after the other.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "app/app_events.h"
#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "app/tests/download_window.h"
#include "download/target_directory.h"
#include "download/downloader_process.h"
#include "download/messages.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "tests/support/gui_driver.h"

namespace download {
namespace {

const wchar_t kCatalog[] =
    L"[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n"
    L"[甲]\r\nType=T\r\nSoftUrl={SERVER}/gen/3000/a\r\nFile=multi-a.bin\r\n"
    L"[乙]\r\nType=T\r\nFile=multi-b.bin\r\n"  // no address at all
    L"[丙]\r\nType=T\r\nSoftUrl={SERVER}/gen/10/c?status=404\r\nFile=multi-c.bin\r\n"
    L"[丁]\r\nType=T\r\nSoftUrl={SERVER}/gen/4000/d\r\nFile=multi-d.bin\r\n"
    L"[戊]\r\nType=T\r\nSoftUrl=http://127.0.0.1:1/e\r\nFile=multi-e.bin\r\n"                // nobody answers
    L"[己]\r\nType=T\r\nSoftUrl={SERVER}/gen/3000000/f?cap=150000\r\nFile=multi-f.bin\r\n";  // 20 s

class MultiTaskTest : public DownloadWindowTest {
protected:
    static constexpr int kRows = 6;
    void SetUp() override {
        for (const wchar_t* f :
             {L"multi-a.bin", L"multi-b.bin", L"multi-c.bin", L"multi-d.bin", L"multi-e.bin", L"multi-f.bin"})
            Remove(Target(f));
        Open(kCatalog, 2);
        ASSERT_EQ(List().RowCount(), kRows);
    }
    form::ListView List() { return Form().List(app::kItemListView); }
    void Tick(std::initializer_list<int> rows) {
        for (int i = 0; i < kRows; ++i) List().SetChecked(i, false);
        for (int i : rows) List().SetChecked(i, true);
    }
    std::vector<bool> Ticks() {
        std::vector<bool> ticks;
        for (int i = 0; i < kRows; ++i) ticks.push_back(List().IsChecked(i));
        return ticks;
    }
    std::wstring TickedCount() { return Form().GetText(app::kTickedCountLabel); }
};

TEST_F(MultiTaskTest, TickedRowsDownloadInOrderAndRowsWithoutAddressAreSkipped) {
    Tick({0, 1, 3});
    EXPECT_EQ(TickedCount(), L"已选 3 个");
    test::MessageBoxAnswerer ok(IDOK);
    ClickControl(app::kDownloadTickedButton);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"")});
    EXPECT_TRUE(test::ReadFileBytes(Target(L"multi-a.bin")) == Generated(3000));
    EXPECT_FALSE(Exists(Target(L"multi-b.bin")));
    EXPECT_TRUE(test::ReadFileBytes(Target(L"multi-d.bin")) == Generated(4000));
    EXPECT_EQ(Form().CurrentPage(app::kTabs), 0);
    app::AppState& s = app::State();
    ASSERT_EQ(s.flows.downloadQueue.size(), 2u);
    EXPECT_EQ(s.flows.downloadQueue[0].title, L"甲");
    EXPECT_EQ(s.flows.downloadQueue[1].title, L"丁");
    EXPECT_EQ(s.flows.currentDownload.title, L"丁");
    // What was downloaded is unticked; the row without an address was not.
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, true, false, false, false, false}));
    EXPECT_EQ(TickedCount(), L"已选 1 个");
}

// Nobody need be there: failed jobs stop the run with no box, and one summary at the
// end names each with its cause instead of "下载完成！", and offers to try again those
// whose failure may pass.
TEST_F(MultiTaskTest, FailedJobsAreListedAtTheEndAndTheRunGoesOn) {
    Tick({2, 3, 4});
    test::MessageBoxAnswerer no(IDNO);
    ClickControl(app::kDownloadTickedButton);
    EXPECT_EQ(no.Texts(),
              std::vector<std::wstring>{L"完成 1 个，失败 2 个：\r\n丙：服务器上没有这个文件（404）"
                                        L"\r\n戊：无法连接到服务器\r\n\r\n是否重试失败的 1 个？"});
    EXPECT_FALSE(Exists(Target(L"multi-c.bin")));
    EXPECT_FALSE(Exists(Target(L"multi-e.bin")));
    EXPECT_TRUE(test::ReadFileBytes(Target(L"multi-d.bin")) == Generated(4000));
    // The failures stay ticked, so trying them again is one click; what completed is not.
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, false, true, false, true, false}));
    EXPECT_EQ(TickedCount(), L"已选 2 个");
}

void CALLBACK CancelTheSlowJob(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!DownloaderRunning() || app::State().mainForm.GetText(app::kItemLabel) != L"己") return;
    KillTimer(nullptr, timer);
    app::OnCancelDownload();
}

// A cancelled run says what it had downloaded before the cancel; the ticks follow it.
TEST_F(MultiTaskTest, ACancelledRunSaysWhatCompletedBeforeIt) {
    Tick({0, 5});
    test::MessageBoxAnswerer ok(IDOK);
    SetTimer(nullptr, 0, 50, CancelTheSlowJob);
    ClickControl(app::kDownloadTickedButton);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{L"已取消下载。此前完成 1 个：甲"});
    EXPECT_EQ(Form().CurrentPage(app::kTabs), 0);
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, false, false, false, false, true}));
    Remove(Target(L"multi-f.bin"));
}

TEST_F(MultiTaskTest, SelectAllAndTheMessagesWhenNothingCanBeDownloaded) {
    Tick({1});
    ClickControl(app::kSelectAllCheckBox);
    EXPECT_EQ(Ticks(), std::vector<bool>(kRows, true));
    ClickControl(app::kSelectAllCheckBox);
    EXPECT_EQ(Ticks(), std::vector<bool>(kRows, false));  // also the row ticked by hand

    test::MessageBoxAnswerer ok(IDOK);
    ClickControl(app::kDownloadTickedButton);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{kNothingChosenMessage});
    EXPECT_EQ(Form().CurrentPage(app::kTabs), 0);

    Tick({1});  // only the row without an address
    ClickControl(app::kDownloadTickedButton);
    EXPECT_EQ(ok.Texts().back(), kNoDownloadInfoMessage);
    EXPECT_EQ(Form().CurrentPage(app::kTabs), 0);
    EXPECT_TRUE(app::State().flows.downloadQueue.empty());
}

// Chooses another download folder as the user does, once the first job's download
// runs, and puts a file of each job's name there.
void CALLBACK MoveFolderWhileDownloading(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!DownloaderRunning()) return;
    KillTimer(nullptr, timer);
    CreateDirectoryW(L"D:\\elsewhere", nullptr);
    for (const wchar_t* decoy : {L"D:\\elsewhere\\run-a.exe", L"D:\\elsewhere\\run-b.exe"})
        test::WriteFileBytes(decoy, "MZ not the download");
    ApplyChosenDownloadDirectory(app::State().mainView, L"D:\\elsewhere", false,
                                 app::State().downloadDirectory);
}

// Each job's file is the one it fetched: a folder changed during the run sends no job
// elsewhere, and a file of the same name in the new folder is never started.
TEST_F(DownloadWindowTest, AFolderChangedDuringARunStartsNoDecoy) {
    // Both items are copies of the downloader; started with their parameter, each
    // fetches a file of its own, which shows it ran.
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\tool.exe", form::ResourceBytes(IDR_DOWNLOADER)));
    const wchar_t* files[] = {L"run-a.exe", L"run-b.exe", L"started-a.bin", L"started-b.bin"};
    for (const wchar_t* f : files) Remove(Target(f));
    std::wstring item = L"Type=T\r\nSoftUrl={SERVER}/run/drive_d/tool.exe?rate=1500000\r\n";
    Open(
        L"[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n[甲]\r\n" + item +
            L"File=run-a.exe\r\nparameter=--dir=D:\\ZEZurarozu -ostarted-a.bin {SERVER}/gen/321\r\n[乙]\r\n" +
            item + L"File=run-b.exe\r\nparameter=--dir=D:\\ZEZurarozu -ostarted-b.bin {SERVER}/gen/123\r\n",
        2);
    form::ListView list = Form().List(app::kItemListView);
    ASSERT_EQ(list.RowCount(), 2);
    list.SetChecked(0, true);
    list.SetChecked(1, true);
    Form().SetChecked(app::kRunAfterDownloadCheckBox, true);
    test::MessageBoxAnswerer ok(IDOK);
    SetTimer(nullptr, 0, 50, MoveFolderWhileDownloading);
    ClickControl(app::kDownloadTickedButton);

    EXPECT_EQ(app::State().downloadDirectory, L"D:\\elsewhere") << "the folder was changed during the run";
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"")}) << "no decoy was tried";
    std::string tool = form::ResourceBytes(IDR_DOWNLOADER);
    EXPECT_TRUE(test::ReadFileBytes(Target(L"run-a.exe")) == tool);
    EXPECT_TRUE(test::ReadFileBytes(Target(L"run-b.exe")) == tool);
    EXPECT_TRUE(test::WaitUntil(
        [] {
            return test::ReadFileBytes(Target(L"started-a.bin")) == Generated(321) &&
                   test::ReadFileBytes(Target(L"started-b.bin")) == Generated(123);
        },
        20000));
    EXPECT_TRUE(test::ReadFileBytes(L"D:\\elsewhere\\run-a.exe") == "MZ not the download");
    EXPECT_TRUE(test::ReadFileBytes(L"D:\\elsewhere\\run-b.exe") == "MZ not the download");

    Form().SetChecked(app::kRunAfterDownloadCheckBox, false);
    ApplyChosenDownloadDirectory(app::State().mainView, DownloadDirectory(), false,
                                 app::State().downloadDirectory);
    for (const wchar_t* f : files) Remove(Target(f));
    DeleteFileW(L"D:\\elsewhere\\run-a.exe");
    DeleteFileW(L"D:\\elsewhere\\run-b.exe");
    RemoveDirectoryW(L"D:\\elsewhere");
    DeleteFileW(L"D:\\tool.exe");
}

}  // namespace
}  // namespace download
