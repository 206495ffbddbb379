// The main window and the about window with the keyboard alone: keys go through the
// program's own message loop, as a person's would.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "app/about_window.h"
#include "app/app_events.h"
#include "app/app_state.h"
#include "app/main_window.h"
#include "app/main_window_controls.h"
#include "app/tests/catalog_window.h"
#include "form/message_loop.h"
#include "tests/support/gui_driver.h"

namespace app {
namespace {

class KeyboardTest : public test::CatalogWindowTest {
protected:
    // Three categories: 甲 (Alpha, Apple), 乙 (Beta), 丙 (Gamma, Garlic); the window in front.
    void OpenCatalog(int uiMode) {
        Open(L"[Config]\r\nstate=1\r\n[Type]\r\n1=甲\r\n2=乙\r\n3=丙\r\n" + Item(L"Alpha", L"甲") +
                 Item(L"Apple", L"甲") + Item(L"Beta", L"乙") + Item(L"Gamma", L"丙") +
                 Item(L"Garlic", L"丙"),
             uiMode);
        SetForegroundWindow(Form().Handle());
        PumpFor(100);
    }
    static std::wstring Item(const std::wstring& title, const std::wstring& type) {
        return L"[" + title + L"]\r\nType=" + type + L"\r\nSoftUrl={SERVER}/gen/10\r\nFile=" + title +
               L".bin\r\n";
    }
    // The program's message loop for a while.
    static void PumpFor(int milliseconds) {
        DWORD end = GetTickCount() + milliseconds;
        do {
            form::ProcessPendingEvents();
            Sleep(5);
        } while (int(end - GetTickCount()) > 0);
    }
    static void Press(WPARAM key) {
        test::PostKey(key);
        form::ProcessPendingEvents();
    }
    std::wstring Focused() { return Form().NameOf(GetFocus()); }
    static std::vector<std::wstring> RowTitles() {
        std::vector<std::wstring> titles;
        for (int i = 0; State().itemListBox.RowAt(i); ++i)
            titles.push_back(State().itemListBox.RowAt(i)->title);
        return titles;
    }
};

TEST_F(KeyboardTest, TabAndShiftTabGoRoundTheControls) {
    struct Case {
        int uiMode;
        std::vector<std::wstring> order;  // from the tree, where the keyboard starts
    } cases[] = {
        // In reading order: the title bar, the search field, the tree, the list and what is
        // under it from left to right.
        {1,
         {kCategoryTree, kItemListBox, kRunAfterDownloadCheckBox, kMenuButton, kMinimizeButton, kCloseButton,
          kSearchBox}},
        {2,
         {kCategoryTree, kItemListView, kSelectAllCheckBox, kSelectUpdatableCheckBox, kDownloadTickedButton,
          kRunAfterDownloadCheckBox, kMenuButton, kMinimizeButton, kCloseButton, kSearchBox}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uiMode);
        OpenCatalog(c.uiMode);
        EXPECT_EQ(Focused(), kCategoryTree);
        const size_t n = c.order.size();
        for (size_t i = 1; i <= n; ++i) {
            Press(VK_TAB);
            EXPECT_EQ(Focused(), c.order[i % n]);
        }
        test::HoldShift(true);
        for (size_t i = 1; i <= n; ++i) {
            Press(VK_TAB);
            EXPECT_EQ(Focused(), c.order[(n - i) % n]);
        }
        test::HoldShift(false);
        TearDown();
    }
}

// The first Tab into the list shows the mark on the first row at once: inside that row
// (where the mark lies, a few pixels in from its edges) the screen then shows what a fresh
// drawing of the list shows.
TEST_F(KeyboardTest, TheFirstTabIntoTheListShowsTheMarkOnTheFirstRow) {
    OpenCatalog(1);
    HWND list = Form().Get(kItemListBox);
    Press(VK_TAB);
    ASSERT_EQ(Focused(), kItemListBox);
    PumpFor(50);
    test::Capture shown = test::CaptureClient(list);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    test::Capture fresh = test::CaptureClient(list);
    RECT row = {};
    SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    int differ = 0, inside = 0;
    for (int y = row.top + 2; y < row.bottom - 2; ++y)
        for (int x = row.left + 2; x < row.right - 2; ++x, ++inside)
            differ += shown.at(x, y) != fresh.at(x, y);
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(differ, 0);
}

TEST_F(KeyboardTest, TheKeyboardGoesWithThePages) {
    OpenCatalog(1);
    Press(VK_TAB);
    ASSERT_EQ(Focused(), kItemListBox);
    Form().SetCurrentPage(kTabs, kDownloadPage);  // as a download starts
    HWND focus = GetFocus();
    EXPECT_TRUE(focus && IsWindowVisible(focus) && IsChild(Form().Handle(), focus));
    Form().SetCurrentPage(kTabs, kListPage);  // and ends
    EXPECT_EQ(Focused(), kItemListBox);
}

TEST_F(KeyboardTest, PictureButtonsAndCheckBoxesTakeSpace) {
    OpenCatalog(2);
    HWND tick = Form().Get(kSelectAllCheckBox);
    SetFocus(tick);
    Press(VK_SPACE);
    EXPECT_TRUE(Form().IsChecked(kSelectAllCheckBox));
    form::ListView list = Form().List(kItemListView);
    ASSERT_EQ(list.RowCount(), 2);
    EXPECT_TRUE(list.IsChecked(0) && list.IsChecked(1));  // "全选" did its work

    // The minimise button, pressed with Space, shows where the keyboard is.
    HWND minimize = Form().Get(kMinimizeButton);
    test::Capture before = test::CaptureClient(minimize);
    SetFocus(minimize);
    PumpFor(50);
    test::Capture after = test::CaptureClient(minimize);
    // The dotted frame one pixel inside the edge: every other pixel of its lines turns
    // white, which shows on the blue.
    int changed = 0, frame = 0, white = 0;
    for (int y = 1; y < after.height - 1; ++y) {
        for (int x = 1; x < after.width - 1; ++x) {
            bool onFrame = x == 1 || y == 1 || x == after.width - 2 || y == after.height - 2;
            frame += onFrame;
            if (after.at(x, y) == before.at(x, y)) continue;
            changed += onFrame ? 1 : 1000;
            white += after.at(x, y) == RGB(255, 255, 255);
        }
    }
    EXPECT_GT(changed, frame / 3);
    EXPECT_LT(changed, 1000) << "only the frame changes";
    EXPECT_EQ(white, changed);
    Press(VK_SPACE);
    EXPECT_TRUE(IsIconic(Form().Handle()));
}

TEST_F(KeyboardTest, ArrowsInTheTreeListTheCategoryOnceTheyPause) {
    OpenCatalog(1);
    const std::vector<std::wstring> first = {L"Alpha", L"Apple"}, last = {L"Gamma", L"Garlic"};
    ASSERT_EQ(RowTitles(), first);
    ASSERT_EQ(Focused(), kCategoryTree);
    std::vector<std::vector<std::wstring>> shown;
    auto watch = [&](int milliseconds) {
        DWORD end = GetTickCount() + milliseconds;
        do {
            PumpFor(10);
            if (shown.empty() || shown.back() != RowTitles()) shown.push_back(RowTitles());
        } while (int(end - GetTickCount()) > 0);
    };
    Press(VK_DOWN);
    watch(150);
    Press(VK_DOWN);  // before the pause is over: the wait starts again
    watch(300);
    EXPECT_EQ(RowTitles(), first) << "listed before the arrows paused";
    watch(1500);
    EXPECT_EQ(RowTitles(), last);
    EXPECT_EQ(shown, (std::vector<std::vector<std::wstring>>{first, last}));  // 乙 was passed over

    // A pick with the mouse lists at once, and a pending keyboard pick does not follow it.
    Press(VK_UP);
    ASSERT_TRUE(app::PickCategory(0));
    EXPECT_EQ(RowTitles(), first);
    watch(1000);
    EXPECT_EQ(RowTitles(), first);
}

TEST_F(KeyboardTest, LettersFindTitlesInTheMultiTaskList) {
    OpenCatalog(2);
    Press(VK_TAB);
    ASSERT_EQ(Focused(), kItemListView);
    HWND list = Form().Get(kItemListView);
    auto selected = [&] { return (int)SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED); };
    test::PostChars(L"ap");
    form::ProcessPendingEvents();
    EXPECT_EQ(selected(), 1);  // Apple
    test::PostChars(L"a");
    form::ProcessPendingEvents();
    EXPECT_EQ(selected(), 1) << "a new letter right after the others lengthens the prefix";
    PumpFor(1100);
    test::PostChars(L"a");
    form::ProcessPendingEvents();
    EXPECT_EQ(selected(), 0);  // after a pause: the next row starting with "a", Alpha
    Press(VK_SPACE);
    EXPECT_TRUE(Form().List(kItemListView).IsChecked(0));
}

// Presses a key in the about window once it has the keyboard; closes the window
// itself when the key did nothing.
struct AboutScript {
    WPARAM key = 0;
    DWORD pressedAt = 0;
};
AboutScript about;

void CALLBACK PressInAboutWindow(HWND, UINT, UINT_PTR, DWORD) {
    HWND window = FindWindowW(L"KorvelQuillboxForm", L"关于");
    if (!window || !IsWindowVisible(window)) return;
    HWND focus = GetFocus();
    if (!about.pressedAt && (focus == window || IsChild(window, focus))) {
        test::PostKey(about.key);
        about.pressedAt = GetTickCount();
    } else if (about.pressedAt && GetTickCount() - about.pressedAt > 3000) {
        DestroyWindow(window);
    }
}

TEST_F(KeyboardTest, EscAndEnterCloseTheAboutWindow) {
    OpenCatalog(1);
    for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
        SCOPED_TRACE(key);
        about = AboutScript{key, 0};
        UINT_PTR timer = SetTimer(nullptr, 0, 50, PressInAboutWindow);
        ShowAboutWindow(Form().Handle());  // returns once the about window is gone
        KillTimer(nullptr, timer);
        ASSERT_NE(about.pressedAt, 0u) << "the about window never had the keyboard";
        EXPECT_LT(GetTickCount() - about.pressedAt, 3000u) << "the key did not close it";
    }
}

}  // namespace
}  // namespace app
