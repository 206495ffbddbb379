// The ticked rows of the list view, one after the other.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "app/tests/download_window.h"
#include "download/messages.h"
#include "tests/support/gui_driver.h"

namespace download {
namespace {

const wchar_t kCatalog[] =
    L"[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n"
    L"[甲]\r\nType=T\r\nSoftUrl={SERVER}/gen/3000/a\r\nFile=multi-a.bin\r\n"
    L"[乙]\r\nType=T\r\nFile=multi-b.bin\r\n"  // no address at all
    L"[丙]\r\nType=T\r\nSoftUrl={SERVER}/gen/10/c?status=404\r\nFile=multi-c.bin\r\n"
    L"[丁]\r\nType=T\r\nSoftUrl={SERVER}/gen/4000/d\r\nFile=multi-d.bin\r\n";

class MultiTaskTest : public DownloadWindowTest {
protected:
    void SetUp() override {
        for (const wchar_t* f : {L"multi-a.bin", L"multi-b.bin", L"multi-c.bin", L"multi-d.bin"})
            Remove(Target(f));
        Open(kCatalog, 2);
        ASSERT_EQ(List().RowCount(), 4);
    }
    form::ListView List() { return Form().List(app::kItemListView); }
    void Tick(std::initializer_list<int> rows) {
        for (int i = 0; i < 4; ++i) List().SetChecked(i, false);
        for (int i : rows) List().SetChecked(i, true);
    }
    std::vector<bool> Ticks() {
        std::vector<bool> ticks;
        for (int i = 0; i < 4; ++i) ticks.push_back(List().IsChecked(i));
        return ticks;
    }
};

TEST_F(MultiTaskTest, TickedRowsDownloadInOrderAndRowsWithoutAddressAreSkipped) {
    Tick({0, 1, 3});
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
}

TEST_F(MultiTaskTest, AFailedJobIsReportedAndTheNextOneStillRuns) {
    Tick({2, 3});
    test::MessageBoxAnswerer ok(IDOK);
    ClickControl(app::kDownloadTickedButton);
    // The failure, then a summary that names it instead of "下载完成！".
    EXPECT_EQ(ok.Texts(), (std::vector<std::wstring>{FailureMessage(1 << 30, false, L"丙", L"D"),
                                                     BatchSummaryMessage(1, {L"丙"})}));
    EXPECT_FALSE(Exists(Target(L"multi-c.bin")));
    EXPECT_TRUE(test::ReadFileBytes(Target(L"multi-d.bin")) == Generated(4000));
}

TEST_F(MultiTaskTest, SelectAllAndTheMessagesWhenNothingCanBeDownloaded) {
    Tick({1});
    ClickControl(app::kSelectAllCheckBox);
    EXPECT_EQ(Ticks(), std::vector<bool>(4, true));
    ClickControl(app::kSelectAllCheckBox);
    EXPECT_EQ(Ticks(), std::vector<bool>(4, false));  // also the row ticked by hand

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

}  // namespace
}  // namespace download
