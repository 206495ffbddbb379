// The user's steps around a download: a click on another category lists that
// category after it, whatever its end, and what the user does while it runs starts
// nothing twice. In both modes; real clicks and keys through the program's own message
// loop, the real downloader, the test server.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "app/tests/download_window.h"
#include "download/downloader_process.h"
#include "download/messages.h"
#include "form/message_loop.h"
#include "sys/program_files.h"
#include "tests/support/gui_driver.h"

namespace download {
namespace {

std::atomic<bool> cancelClicked{false};

// Clicks "取消下载" once the downloader runs (a timer of the test's thread: it runs in
// whatever loop handles the thread's messages then, the flow's own wait included).
void CALLBACK CancelOnceRunning(HWND, UINT, UINT_PTR, DWORD) {
    if (cancelClicked || !DownloaderRunning()) return;
    form::Form& f = app::State().mainForm;
    RECT r = {};
    GetClientRect(f.Get(app::kCancelButton), &r);
    test::RealClick(f.Get(app::kCancelButton), r.right / 2, r.bottom / 2);
    cancelClicked = true;
}

// What the test does inside the flow's wait, once the downloader runs (a timer of the
// test's thread, as above). A timer's tick comes only once the input and the messages
// posted before it have been handled: the next tick sees whether they were handled while
// the downloader still ran.
std::function<void()> whileWaiting;
enum class Acted { Not, Queued, HandledWhileWaiting, HandledLate };
std::atomic<Acted> acted{Acted::Not};

void CALLBACK ActOnceRunning(HWND, UINT, UINT_PTR, DWORD) {
    if (acted == Acted::Queued) {
        acted = DownloaderRunning() ? Acted::HandledWhileWaiting : Acted::HandledLate;
    } else if (acted == Acted::Not && DownloaderRunning()) {
        acted = Acted::Queued;
        whileWaiting();
    }
}

// A press and release of the left button in the middle of a window, and Enter and Space,
// sent to it as if the user pointed at it or it had the keyboard, whether shown or not.
void PokeAt(HWND window) {
    RECT r = {};
    GetClientRect(window, &r);
    LPARAM middle = MAKELPARAM(r.right / 2, r.bottom / 2);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    PostMessageW(window, WM_LBUTTONUP, 0, middle);
    for (WPARAM key : {VK_RETURN, VK_SPACE}) {
        PostMessageW(window, WM_KEYDOWN, key, 1);
        PostMessageW(window, WM_CHAR, key == VK_RETURN ? L'\r' : L' ', 1);
        PostMessageW(window, WM_KEYUP, key, 0xC0000001);
    }
}

class CategoryJourneyTest : public DownloadWindowTest {
protected:
    // A real click in the middle of a control of the form.
    void ClickMiddleOf(const wchar_t* name) {
        RECT r = {};
        GetClientRect(Form().Get(name), &r);
        test::RealClick(Form().Get(name), r.right / 2, r.bottom / 2);
    }
    // Starts the download of a row's item as the user does: a real click on its button
    // (single-download mode), or that row alone ticked and "下载选中软件" clicked.
    void DownloadRow(int uiMode, int row) {
        if (uiMode == 2) {
            form::ListView list = Form().List(app::kItemListView);
            for (int i = 0; i < list.RowCount(); ++i) list.SetChecked(i, i == row);
            ClickMiddleOf(app::kDownloadTickedButton);
            return;
        }
        const controls::ItemRow* drawn = app::State().itemListBox.RowAt(row);
        ASSERT_TRUE(drawn && drawn->buttonRect.width > 0) << "row not drawn";
        RECT r = {};  // the button's place is within its row
        SendMessageW(Form().Get(app::kItemListBox), LB_GETITEMRECT, row, (LPARAM)&r);
        test::RealClick(Form().Get(app::kItemListBox), drawn->buttonRect.x + drawn->buttonRect.width / 2,
                        r.top + drawn->buttonRect.y + drawn->buttonRect.height / 2);
    }
    // A real click on the label of the index-th category.
    void ClickCategory(int index) {
        HWND tree = Form().Get(app::kCategoryTree);
        auto item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
        for (int i = 0; i < index && item; ++i)
            item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item);
        ASSERT_TRUE(item);
        RECT r = {};
        *reinterpret_cast<HTREEITEM*>(&r) = item;  // the item goes in, its label's rectangle comes out
        ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, (LPARAM)&r));
        test::RealClick(tree, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The titles the list of the mode shows, in order.
    std::vector<std::wstring> Listed(int uiMode) {
        std::vector<std::wstring> titles;
        if (uiMode == 2) {
            form::ListView list = Form().List(app::kItemListView);
            for (int i = 0; i < list.RowCount(); ++i)
                titles.push_back(list.Text(i, app::kItemListViewTitleColumn));
            return titles;
        }
        controls::ItemListBox& box = app::State().itemListBox;
        int rows = int(SendMessageW(box.GetListWindow(), LB_GETCOUNT, 0, 0));
        for (int i = 0; i < rows; ++i) titles.push_back(box.GetItem(i).title);
        return titles;
    }
};

TEST_F(CategoryJourneyTest, AfterEveryEndOfADownloadAClickOnACategoryListsIt) {
    struct Outcome {
        const char* name;
        const wchar_t* address;
        bool cancel;
    } outcomes[] = {
        {"completed", L"{SERVER}/gen/300000/journey.bin", false},
        {"failed", L"{SERVER}/gen/10/journey.bin?status=404", false},
        {"cancelled", L"{SERVER}/gen/40000000/journey.bin?rate=500000", true},
    };
    const std::vector<std::wstring> second = {L"乙", L"丙"};
    for (int mode : {1, 2}) {
        for (const Outcome& o : outcomes) {
            SCOPED_TRACE(std::string(mode == 1 ? "single-download mode, " : "multi-task mode, ") + o.name);
            Remove(Target(L"journey.bin"));
            // The other category's pictures are fetched when it is first shown, over HTTPS
            // and HTTP: the program's own requests after the download's.
            for (const wchar_t* title : {L"乙", L"丙"})
                DeleteFileW((sys::WorkDirectory() + L"\\" + title + L".ico").c_str());
            OpenInFront(std::wstring(L"[Config]\r\nstate=1\r\n[Type]\r\n1=系统\r\n2=软件\r\n") +
                            L"[甲]\r\nType=系统\r\nSoftUrl=" + o.address + L"\r\nFile=journey.bin\r\n" +
                            L"[乙]\r\nType=软件\r\nICONUrl=" + test::TlsServerUrl() +
                            L"/fixtures/demo/editor.png\r\nSoftUrl={SERVER}/gen/10/b\r\nFile=b.bin\r\n"
                            L"[丙]\r\nType=软件\r\nICONUrl={SERVER}/fixtures/demo/editor.png\r\n"
                            L"SoftUrl={SERVER}/gen/10/c\r\nFile=c.bin\r\n",
                        mode);
            ASSERT_EQ(Listed(mode), std::vector<std::wstring>{L"甲"});
            test::MessageBoxAnswerer ok(IDOK);
            DownloadRow(mode, 0);
            // The flow runs inside the loop's handling of the click; "取消下载" is clicked
            // from within it, once the downloader runs.
            UINT_PTR canceller = o.cancel ? SetTimer(nullptr, 0, 100, CancelOnceRunning) : 0;
            cancelClicked = false;
            ASSERT_TRUE(RunUntil(
                [&] {
                    return Form().CurrentPage(app::kTabs) == app::kListPage &&
                           !app::State().flows.jobUnderWay &&
                           (o.cancel ? cancelClicked.load() : !ok.Texts().empty());
                },
                30000));
            if (canceller) KillTimer(nullptr, canceller);
            // A cancelled multi-task run says what it completed before (here nothing).
            EXPECT_EQ(ok.Texts().size(), o.cancel && mode == 1 ? 0u : 1u);
            if (o.cancel && mode == 2 && !ok.Texts().empty()) {
                EXPECT_EQ(ok.Texts()[0], download::BatchCancelledMessage({}));
            }
            test::Pump(200);  // the box closed, the window active again

            ClickCategory(1);
            EXPECT_TRUE(RunUntil([&] { return Listed(mode) == second; }, 5000))
                << Listed(mode).size() << " rows";
            EXPECT_EQ(Form().Tree(app::kCategoryTree).SelectedText(), L"软件");
            ClickCategory(0);
            EXPECT_TRUE(RunUntil([&] { return Listed(mode) == std::vector<std::wstring>{L"甲"}; }, 5000));
            DestroyWindow(Form().Handle());
        }
    }
}

// While a download waits, the user clicks another category, the hidden page's list,
// rows and buttons are pressed (and sent Enter and Space), and keys are pressed: the
// category is listed and nothing else happens. The one download runs once, says so once,
// and after it the window is as a fresh one: the list page, the category picked, and
// another download that runs as the first did.
TEST_F(CategoryJourneyTest, InputWhileADownloadWaitsStartsNothingMore) {
    const std::vector<std::wstring> first = {L"甲", L"丁"}, second = {L"乙", L"丙"};
    const size_t waitBytes = 2400000;
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode == 1 ? "single-download mode" : "multi-task mode");
        std::wstring wait = L"wait" + std::to_wstring(mode), other = L"other" + std::to_wstring(mode);
        for (const wchar_t* file : {L"wait.bin", L"d.bin", L"b.bin", L"c.bin"}) Remove(Target(file));
        // The first item takes eight seconds (300 KB/s); every other counts under a tag of its own.
        std::wstring others = L"\r\nSoftUrl={SERVER}/gen/10/x?tag=" + other + L"\r\nFile=";
        OpenInFront(
            L"[Config]\r\nstate=1\r\n[Type]\r\n1=系统\r\n2=软件\r\n[甲]\r\nType=系统\r\nSoftUrl={SERVER}/"
            L"gen/" +
                std::to_wstring(waitBytes) + L"/wait.bin?cap=300000&tag=" + wait +
                L"\r\nFile=wait.bin\r\n[丁]\r\nType=系统" + others + L"d.bin\r\n[乙]\r\nType=软件" + others +
                L"b.bin\r\n[丙]\r\nType=软件" + others + L"c.bin\r\n",
            mode);
        ASSERT_EQ(Listed(mode), first);
        test::MessageBoxAnswerer ok(IDOK);
        DownloadRow(mode, 0);
        whileWaiting = [&] {
            ClickCategory(1);
            for (const wchar_t* name : {app::kItemListBox, app::kItemListView, app::kSelectAllCheckBox,
                                        app::kSelectUpdatableCheckBox, app::kDownloadTickedButton})
                PokeAt(Form().Get(name));
            // Keys for whatever has the keyboard (the cancel button itself takes Enter and Space).
            for (WPARAM key : {VK_DOWN, VK_F5, VK_DOWN}) test::PostKey(key);
        };
        acted = Acted::Not;
        UINT_PTR actor = SetTimer(nullptr, 0, 100, ActOnceRunning);
        bool ended = RunUntil(
            [&] {
                return acted != Acted::Not && !Form().FlowRunning() && !ok.Texts().empty() &&
                       Form().CurrentPage(app::kTabs) == app::kListPage;
            },
            30000);
        KillTimer(nullptr, actor);
        ASSERT_TRUE(ended) << "the download never ended";
        ASSERT_EQ(acted, Acted::HandledWhileWaiting) << "the input came only after the download";
        test::Pump(500);  // whatever the input might still set going

        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(mode == 1 ? L"甲" : L"")});
        // Fetched once, whole (what aria2c's several connections overlap aside).
        Counted fetched = CountedUnder(wait);
        EXPECT_GE(fetched.bytes, (long long)waitBytes);
        EXPECT_LT(fetched.bytes, (long long)waitBytes * 3 / 2);
        EXPECT_EQ(CountedUnder(other).requests, 0) << "no other item was downloaded";
        EXPECT_FALSE(Form().IsChecked(app::kSelectAllCheckBox));
        EXPECT_EQ(Form().Tree(app::kCategoryTree).SelectedText(), L"软件");
        EXPECT_EQ(Listed(mode), second);
        if (mode == 2) {
            form::ListView list = Form().List(app::kItemListView);
            for (int i = 0; i < list.RowCount(); ++i) EXPECT_FALSE(list.IsChecked(i)) << i;
        }

        // As fresh: the first category again, and its other item downloaded.
        ClickCategory(0);
        ASSERT_TRUE(RunUntil([&] { return Listed(mode) == first; }, 5000));
        test::Pump(200);
        DownloadRow(mode, 1);
        EXPECT_TRUE(RunUntil([&] { return ok.Texts().size() == 2 && !Form().FlowRunning(); }, 30000));
        EXPECT_EQ(ok.Texts().back(), CompletionMessage(mode == 1 ? L"丁" : L""));
        EXPECT_EQ(CountedUnder(other).bytes, 10);
        EXPECT_TRUE(Exists(Target(L"d.bin")));
        EXPECT_EQ(Form().CurrentPage(app::kTabs), app::kListPage);
        DestroyWindow(Form().Handle());
    }
}

// On the tree: Down, a pause (its category listed), then Up, Tab and Enter (or Space
// in multi-task mode) typed with no pause at all. The keys act on the category the tree
// shows: Enter downloads its item, Space ticks its row, never one of the category before,
// also while the list waits for a picture.
TEST_F(CategoryJourneyTest, KeysTypedWithoutAPauseActOnTheCategoryTheTreeShows) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode == 1 ? "single-download mode" : "multi-task mode");
        std::wstring shown = L"shown" + std::to_wstring(mode), before = L"before" + std::to_wstring(mode);
        for (const wchar_t* file : {L"a.bin", L"b.bin"}) Remove(Target(file));
        DeleteFileW((sys::WorkDirectory() + L"\\甲.ico").c_str());  // a picture the list has yet to fetch
        // 甲's picture takes the server 0.7 s to refuse: its category is listed after that.
        OpenInFront(
            L"[Config]\r\nstate=1\r\n[Type]\r\n1=系统\r\n2=软件\r\n[甲]\r\nType=系统\r\n"
            L"ICONUrl={SERVER}/gen/10/picture?status=404&delay=700\r\nSoftUrl={SERVER}/gen/10/a?tag=" +
                shown + L"\r\nFile=a.bin\r\n[乙]\r\nType=软件\r\nSoftUrl={SERVER}/gen/10/b?tag=" + before +
                L"\r\nFile=b.bin\r\n",
            mode);
        SetFocus(Form().Get(app::kCategoryTree));
        test::RealKeys({VK_DOWN});
        ASSERT_TRUE(RunUntil([&] { return Listed(mode) == std::vector<std::wstring>{L"乙"}; }, 5000));
        RunUntil([] { return false; }, 1000);  // the pause

        test::MessageBoxAnswerer ok(IDOK);
        // Other messages keep coming while the list waits (here a timer's, as the pointer's
        // moves would), so the window takes from its queue what waits there.
        UINT_PTR ticker = SetTimer(nullptr, 0, 50, nullptr);
        test::RealKeys({VK_UP, VK_TAB, WORD(mode == 1 ? VK_RETURN : VK_SPACE)});
        if (mode == 1) {
            ASSERT_TRUE(RunUntil([&] { return !ok.Texts().empty() && !Form().FlowRunning(); }, 30000));
            EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"甲")});
            EXPECT_TRUE(Exists(Target(L"a.bin")));
        } else {
            RunUntil([] { return false; }, 1000);
            EXPECT_EQ(app::State().mainView.TickedTitles(), std::vector<std::wstring>{L"甲"});
        }
        KillTimer(nullptr, ticker);
        EXPECT_EQ(Form().Tree(app::kCategoryTree).SelectedText(), L"系统");
        EXPECT_EQ(Listed(mode), std::vector<std::wstring>{L"甲"});
        EXPECT_EQ(CountedUnder(before).requests, 0) << "nothing of the category before";
        DestroyWindow(Form().Handle());
    }
}

}  // namespace
}  // namespace download
