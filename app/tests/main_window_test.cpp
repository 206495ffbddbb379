/*
 * Tests the main window as CreateMainWindow builds it: its size and caption, where the controls
 * are placed, which lists config.ini's UIType shows, the menu, rescaling for a new DPI and the
 * about window. The fixture writes config.ini beside the program and fills the shared AppState
 * with branding, caption and a catalog address whose answer is held back, so the loading panel
 * stays up. It then creates the window and shows it without activating it. TearDown destroys the
 * window, deletes config.ini and forgets the user's remembered choices, so the next test is
 * decided by config.ini again. The last test checks the version resources of the built program
 * named by KQ_APP.
 */
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <thread>

#include "app/about_window.h"
#include "app/app_state.h"
#include "app/main_window.h"
#include "app/main_window_controls.h"
#include "sys/program_files.h"
#include "tests/support/gui_driver.h"
#include "tests/support/test_support.h"

namespace app {
namespace {

// Opens the main window as the program does, with config.ini holding uiType
// (no config.ini when uiType is null) and the given branding.
class MainWindowTest : public testing::Test {
protected:
    // Only the branded flag of the branding record is set; the other two fields are left empty.
    void Open(const char* uiType, bool branded = false) {
        OpenCopy(uiType, BrandingRecord{branded, L"", L""});
    }
    void OpenCopy(const char* uiType, const BrandingRecord& branding) {
        // The config file is deleted first, so a null uiType really means there is no file, not
        // one left behind by an earlier case.
        std::wstring config = sys::ProgramDirectory() + L"\\config.ini";
        DeleteFileW(config.c_str());
        if (uiType) {
            ASSERT_TRUE(test::WriteFileBytes(config, std::string("[Config]\r\nUIType=") + uiType + "\r\n"));
        }
        AppState& s = State();
        s.branding = branding;
        // The caption is derived before creation. Tests expect "KorvelQuillbox" unbranded and
        // "Quillbox" branded.
        s.caption = CaptionFor(s.branding);
        // The catalog request stays pending for the whole test, so the loading panel stays visible
        // and no rows arrive.
        s.catalogAddress = test::ServerUrl() + L"/gen/10?delay=60000";  // loading until the window closes
        s.itemListBox.ResetAttached();                                  // to this window's list
        ASSERT_TRUE(CreateMainWindow(nullptr));
        // SW_SHOWNA shows the window without activating it.
        ShowWindow(s.mainForm.Handle(), SW_SHOWNA);
        test::Pump(50);
    }
    // Close checks IsWindow, because TearDown calls it again after tests that have already closed
    // the window.
    void Close() {
        if (IsWindow(State().mainForm.Handle())) DestroyWindow(State().mainForm.Handle());
    }
    void TearDown() override {
        Close();
        DeleteFileW((sys::ProgramDirectory() + L"\\config.ini").c_str());
        test::ForgetUserChoices();
    }
    form::Form& Form() { return State().mainForm; }
    // IsWindowVisible also requires every parent to be visible, so a control on a hidden tab page
    // counts as not shown.
    bool Shown(const wchar_t* name) { return IsWindowVisible(Form().Get(name)) != FALSE; }
};

TEST_F(MainWindowTest, OpensAtItsSizeWithCaptionAndTaskbarButton) {
    Open(nullptr);
    HWND w = Form().Handle();
    RECT r;
    GetWindowRect(w, &r);
    // The designed size at 96 DPI is 810 by 540.
    EXPECT_EQ(r.right - r.left, 810);
    EXPECT_EQ(r.bottom - r.top, 540);
    EXPECT_EQ(test::WindowText(w), L"KorvelQuillbox");
    EXPECT_EQ(Form().GetText(app::kTitleLabel), L"KorvelQuillbox");
    // WS_EX_APPWINDOW gives the window a taskbar button even without a caption style.
    EXPECT_EQ(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_APPWINDOW, WS_EX_APPWINDOW);
    EXPECT_EQ(GetWindowLongW(w, GWL_STYLE) & WS_CAPTION, 0);  // draws its own title bar
}

// The tab control is skipped, because its pages are found by their captions below.
TEST_F(MainWindowTest, EveryControlIsAWindowWithItsCaption) {
    Open(nullptr);
    for (const form::ControlSpec& c : MainWindowControls()) {
        HWND w = Form().Get(c.name);
        ASSERT_TRUE(w != nullptr) << c.name;
        if (c.kind == form::Kind::SearchBox) {  // the caption is the cue shown while it is empty
            wchar_t cue[64] = {};
            // EM_GETCUEBANNER takes the buffer in wParam and its size in characters in lParam.
            SendMessageW(w, EM_GETCUEBANNER, (WPARAM)cue, 64);
            EXPECT_EQ(std::wstring(cue), c.caption);
            EXPECT_EQ(test::WindowText(w), L"");
        } else if (c.kind != form::Kind::TabControl && c.caption && *c.caption) {
            EXPECT_EQ(test::WindowText(w), c.caption) << c.name;
        }
    }
    // The pages of the tab control can be found by their captions.
    EXPECT_TRUE(test::FindChildByText(Form().Handle(), L"系统选择") != nullptr);
    EXPECT_TRUE(test::FindChildByText(Form().Handle(), L"正在下载") != nullptr);
}

TEST_F(MainWindowTest, CreationMovesTheListsAndTheLoadingPanel) {
    Open(nullptr);
    auto place = [&](const wchar_t* name) {
        RECT r;
        GetWindowRect(Form().Get(name), &r);
        // With two points, MapWindowPoints turns both corners of the rectangle from screen
        // coordinates into the main window's client coordinates.
        MapWindowPoints(nullptr, Form().Handle(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    RECT tab = place(app::kTabs);
    EXPECT_EQ(tab.left, 201);
    EXPECT_EQ(tab.top, 60);
    EXPECT_EQ(tab.bottom - tab.top, 490);
    RECT list = place(app::kItemListBox);
    EXPECT_EQ(list.left, 201);
    EXPECT_EQ(list.top, 60);
    // The whole list, scroll bar arrows included, lies above the bottom frame line.
    RECT client;
    GetClientRect(Form().Handle(), &client);
    EXPECT_EQ(list.bottom, client.bottom - 1);
    EXPECT_EQ(place(app::kItemListView).bottom - place(app::kItemListView).top, 410);
    RECT panel = place(app::kPanel);
    EXPECT_EQ(panel.left, 1);
    EXPECT_EQ(panel.top, 56);
    // The panel is 808 wide, which is 810 minus one pixel of frame at each side, starting at x =
    // 1.
    EXPECT_EQ(panel.right - panel.left, 808);
    EXPECT_TRUE(Shown(app::kPanel));
    EXPECT_EQ(Form().GetText(app::kPanelText), L"正在获取云端列表,请稍候....");
    EXPECT_FALSE(Shown(app::kRetryButton));
    // The edit box that carries the downloader's output lies below the page's visible part.
    EXPECT_GE(Form().Bounds(app::kOutputBox).top, 490);
}

TEST_F(MainWindowTest, UiTypeChoosesTheListsShown) {
    struct Case {
        const char* uiType;
        bool multi;
    } cases[] = {{nullptr, false}, {"1", false}, {"2", true}, {"20", true}, {"x", false}};
    for (const Case& c : cases) {
        Open(c.uiType);
        Form().SetVisible(app::kPanel, false);
        EXPECT_EQ(State().uiMode, c.multi ? kUiModeMulti : kUiModeSingle) << (c.uiType ? c.uiType : "none");
        EXPECT_EQ(Shown(app::kItemListBox), !c.multi);
        for (const wchar_t* name : {app::kDownloadTickedButton, app::kSelectAllCheckBox,
                                    app::kSelectUpdatableCheckBox, app::kItemListView})
            EXPECT_EQ(Shown(name), c.multi) << name;
        // The first menu entry names the mode the user would switch to.
        EXPECT_EQ(MenuCaptions()[0], c.multi ? L"切换至普通下载" : L"切换至多任务下载");
        // TearDown runs here between cases, so each case starts with no window and its own
        // config.ini; the fixture's own TearDown still runs after the loop.
        TearDown();
    }
}

TEST_F(MainWindowTest, SwitchingTwiceReturnsToTheFirstMode) {
    Open("1");
    SwitchUiMode();
    EXPECT_EQ(State().uiMode, kUiModeMulti);
    EXPECT_FALSE(Shown(app::kItemListBox));
    EXPECT_TRUE(Shown(app::kItemListView));
    EXPECT_EQ(MenuCaptions()[0], L"切换至普通下载");
    SwitchUiMode();
    EXPECT_EQ(State().uiMode, kUiModeSingle);
    EXPECT_TRUE(Shown(app::kItemListBox));
    EXPECT_FALSE(Shown(app::kItemListView));
    EXPECT_EQ(MenuCaptions()[0], L"切换至多任务下载");
}

// The mode picked in the menu and the tick of "下载后运行软件" are the user's from then
// on, whatever config.ini says; config.ini decides until the user has chosen.
TEST_F(MainWindowTest, TheModeAndTheRunAfterTickOutliveTheWindow) {
    // The window opens in single mode from "1". The user then picks multi mode and ticks the box,
    // and the next window with "1" must come back in multi mode with the tick.
    Open("1");
    EXPECT_FALSE(Form().IsChecked(kRunAfterDownloadCheckBox));
    SwitchUiMode();
    SendMessageW(Form().Get(kRunAfterDownloadCheckBox), BM_CLICK, 0, 0);  // as a click ticks it
    ASSERT_TRUE(Form().IsChecked(kRunAfterDownloadCheckBox));
    Close();

    Open("1");
    EXPECT_EQ(State().uiMode, kUiModeMulti);
    EXPECT_TRUE(Shown(kItemListView));
    EXPECT_EQ(MenuCaptions()[0], L"切换至普通下载");
    EXPECT_TRUE(Form().IsChecked(kRunAfterDownloadCheckBox));
    // Switching back and unticking makes single mode and no tick the user's choice, so even "2"
    // opens in single mode.
    SwitchUiMode();
    SendMessageW(Form().Get(kRunAfterDownloadCheckBox), BM_CLICK, 0, 0);
    Close();

    Open("2");
    EXPECT_EQ(State().uiMode, kUiModeSingle) << "the user's choice, not config.ini's";
    EXPECT_FALSE(Form().IsChecked(kRunAfterDownloadCheckBox));
    Close();
    // Only once the remembered choices are forgotten does "2" choose multi mode again.
    test::ForgetUserChoices();
    Open("2");
    EXPECT_EQ(State().uiMode, kUiModeMulti);
}

// Each copy keeps its own tick: one given in a copy whose catalog a key vouches for never
// starts the unchecked downloads of a copy without it, nor of another distributor's.
TEST_F(MainWindowTest, EachCopyKeepsItsOwnRunAfterTick) {
    // Both keys are read from fixture files. An empty read would make the keyed copies
    // indistinguishable from unkeyed ones, so the test stops at once.
    std::string key = test::ReadFileBytes(test::FixturePath(L"catalog\\keyed\\test-key.pub"));
    std::string otherKey = test::ReadFileBytes(test::FixturePath(L"catalog\\signed\\other2048.pub"));
    ASSERT_FALSE(key.empty() || otherKey.empty());
    struct Copy {
        const char* name;
        BrandingRecord branding;
    } copies[] = {
        {"keyed", {true, L"甲", L"https://a.example/c.html", std::wstring(key.begin(), key.end()), true}},
        {"plain", {false, L"", L"", L"", false}},
        {"another key",
         {true, L"甲", L"https://a.example/c.html", std::wstring(otherKey.begin(), otherKey.end()), true}},
        {"branded without key", {true, L"乙", L"https://b.example/c.html", L"", true}},
        {"another record", {true, L"丙", L"https://b.example/c.html", L"", true}},
    };
    // Each round ticks the box in one copy, then opens all five. The address comparison means only
    // the element that was ticked may show the tick. The copies differ in key, in the record's
    // second field, or in its address.
    for (const Copy& ticked : copies) {
        SCOPED_TRACE(ticked.name);
        OpenCopy("1", ticked.branding);
        SendMessageW(Form().Get(kRunAfterDownloadCheckBox), BM_CLICK, 0, 0);
        ASSERT_TRUE(Form().IsChecked(kRunAfterDownloadCheckBox));
        Close();
        for (const Copy& other : copies) {
            OpenCopy("1", other.branding);
            EXPECT_EQ(Form().IsChecked(kRunAfterDownloadCheckBox), &other == &ticked) << other.name;
            Close();
        }
        // The choices are forgotten after each round, so a tick from one round cannot show up in
        // the next.
        test::ForgetUserChoices();
    }
}

TEST_F(MainWindowTest, BrandedMenuHidesTheAboutEntry) {
    Open(nullptr);
    EXPECT_EQ(MenuCaptions(),
              (std::vector<std::wstring>{L"切换至多任务下载", L"刷新列表", L"检查更新", L"-", L"打开下载目录",
                                         L"设置下载目录", L"-", L"关于程序"}));
    // Unbranded, the menu ends with a separator and "关于程序". Branded, both are dropped and the
    // caption becomes "Quillbox".
    TearDown();
    Open(nullptr, true);
    EXPECT_EQ(test::WindowText(Form().Handle()), L"Quillbox");
    EXPECT_EQ(MenuCaptions(), (std::vector<std::wstring>{L"切换至多任务下载", L"刷新列表", L"检查更新", L"-",
                                                         L"打开下载目录", L"设置下载目录"}));
}

// Moved to a monitor of another scale, the window lays itself out again at the size
// Windows suggests, and back; at 96 DPI everything is where it was.
TEST_F(MainWindowTest, AChangeOfScaleLaysTheWindowOutAgain) {
    Open("2");
    HWND w = Form().Handle();
    // Rectangles are taken relative to each control's own parent, since some controls sit inside
    // tab pages.
    auto placed = [&](const wchar_t* name) {
        RECT r;
        GetWindowRect(Form().Get(name), &r);
        MapWindowPoints(nullptr, GetParent(Form().Get(name)), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    std::vector<RECT> before;
    for (const form::ControlSpec& c : MainWindowControls()) before.push_back(placed(c.name));
    HWND list = Form().Get(app::kItemListView);
    auto columnWidths = [&] {
        std::vector<int> widths;
        for (int i = 0; i < 6; ++i) widths.push_back((int)SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0));
        return widths;
    };
    std::vector<int> columns = columnWidths();

    // The suggested rectangle is 810 by 540 scaled by 1.5 for 144 DPI, which gives 1215 by 810.
    RECT suggested = {40, 30, 40 + 1215, 30 + 810};
    // WM_DPICHANGED carries the new DPI in both words of wParam and the suggested window rectangle
    // in lParam.
    SendMessageW(w, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT now;
    GetWindowRect(w, &now);
    EXPECT_TRUE(EqualRect(&now, &suggested));
    EXPECT_EQ(Form().Dpi(), 144);
    RECT tab = placed(app::kTabs);
    EXPECT_EQ(tab.left, 302);  // 201 x 1.5, rounded
    // 60 times 1.5 is 90.
    EXPECT_EQ(tab.top, 90);
    // The list box row height goes from 60 at 96 DPI to 90.
    EXPECT_EQ(SendMessageW(Form().Get(app::kItemListBox), LB_GETITEMHEIGHT, 0, 0), 90);
    EXPECT_EQ(SendMessageW(Form().Get(app::kCategoryTree), TVM_GETITEMHEIGHT, 0, 0), 48);
    EXPECT_EQ((int)SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), 240);
    int cx = 0, cy = 0;
    ImageList_GetIconSize((HIMAGELIST)SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0), &cx, &cy);
    EXPECT_EQ(cx, 48);

    // Going back to 96 DPI must restore every control rectangle and column width exactly, so a
    // round trip leaves no rounding drift.
    suggested = {40, 30, 40 + 810, 30 + 540};
    SendMessageW(w, 0x02E0, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
    size_t i = 0;
    for (const form::ControlSpec& c : MainWindowControls()) {
        RECT r = placed(c.name);
        EXPECT_TRUE(EqualRect(&r, &before[i++])) << c.name;
    }
    EXPECT_EQ(columnWidths(), columns);
    EXPECT_EQ(SendMessageW(Form().Get(app::kItemListBox), LB_GETITEMHEIGHT, 0, 0), 60);
}

// Counts the times the window's menu opens, and closes it once it waits for the user.
// An opening counts even when the menu closes at once: another program taking the
// focus closes an open menu, as it should, and the tests share the screen with others.
class MenuOpenings {
public:
    // The hook watches only this thread's window calls. The static counter is shared by every
    // instance, so each new watcher starts it again at zero.
    MenuOpenings() : hook_(SetWindowsHookExW(WH_CALLWNDPROC, Saw, nullptr, GetCurrentThreadId())) {
        count_ = 0;
    }
    ~MenuOpenings() { UnhookWindowsHookEx(hook_); }
    int count() const { return count_; }

private:
    // WM_INITMENUPOPUP for State().menu counts one opening. WM_ENTERIDLE with MSGF_MENU means the
    // menu loop is waiting for input, and EndMenu then closes it so the click can return.
    static LRESULT CALLBACK Saw(int code, WPARAM wp, LPARAM lp) {
        const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
        if (code == HC_ACTION && m->message == WM_INITMENUPOPUP && (HMENU)m->wParam == State().menu) ++count_;
        if (code == HC_ACTION && m->message == WM_ENTERIDLE && m->wParam == MSGF_MENU) EndMenu();
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    // The counter is static because the hook procedure is a plain callback with no instance to
    // reach.
    static inline int count_ = 0;
    HHOOK hook_;
};

TEST_F(MainWindowTest, MenuButtonOpensTheMenuOnlyOnTheListPage) {
    Open(nullptr);
    MenuOpenings menu;
    test::Click(Form().Get(app::kMenuButton), 5, 5);  // returns once the menu is closed
    EXPECT_EQ(menu.count(), 1);
    // Page 1 is not the list page, so a second click must leave the count at 1.
    Form().SetCurrentPage(app::kTabs, 1);
    test::Click(Form().Get(app::kMenuButton), 5, 5);  // would open it before returning
    EXPECT_EQ(menu.count(), 1);
}

TEST_F(MainWindowTest, AboutWindowShowsTheProgramAndCloses) {
    Open(nullptr);
    std::wstring text;
    bool closed = false;
    // ShowAboutWindow runs its loop on this thread, so a second thread plays the user. It polls
    // every 20 ms, up to 300 times, for the window titled 关于, reads its text and size, and posts a
    // press and a release on 关闭.
    std::thread user([&] {
        HWND about = nullptr;
        for (int i = 0; i < 300 && !about; ++i, Sleep(20)) about = FindWindowW(nullptr, L"关于");
        if (!about) return;
        RECT r;
        GetWindowRect(about, &r);
        text = test::WindowText(
            test::FindChildByText(about, L"       KorvelQuillbox\r\n\r\n        Ver:1.0.10.0\r\n"));
        closed = r.right - r.left == 329 && r.bottom - r.top == 193;
        HWND close = test::FindChildByText(about, L"关闭");
        PostMessageW(close, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageW(close, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    });
    ShowAboutWindow(Form().Handle());  // returns once the window is closed
    user.join();
    EXPECT_EQ(text, L"       KorvelQuillbox\r\n\r\n        Ver:1.0.10.0\r\n");
    EXPECT_TRUE(closed);  // it had its designed size
    // The main window must be enabled again once the about window is gone.
    EXPECT_TRUE(IsWindowEnabled(Form().Handle()));
}

// The version Explorer shows, the manifest's and the about window's are one.
TEST(ProgramVersion, ResourceManifestAndAboutTextAgree) {
    // KQ_APP names the built program, not the test process.
    std::wstring app = test::Env(L"KQ_APP");
    ASSERT_FALSE(app.empty()) << "KQ_APP names the built program";
    DWORD unused = 0;
    DWORD size = GetFileVersionInfoSizeW(app.c_str(), &unused);
    ASSERT_GT(size, 0u) << "the program has no version resource";
    std::vector<BYTE> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(app.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The four 16-bit version parts are the high and low words of the MS value followed by those
    // of the LS value, for example 1.0.10.0.
    std::wstring version = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                           std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                           std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
                           std::to_wstring(LOWORD(fixed->dwFileVersionLS));
    auto text = [&](const wchar_t* name) {
        wchar_t* value = nullptr;
        UINT n = 0;
        std::wstring path = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
        // A missing string value gives an empty result, so the expectations below fail rather than
        // crash.
        if (!VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &n) || !value)
            return std::wstring();
        return std::wstring(value);
    };
    EXPECT_EQ(text(L"ProductName"), L"KorvelQuillbox");
    EXPECT_EQ(text(L"FileVersion"), version);
    EXPECT_EQ(text(L"ProductVersion"), version);
    EXPECT_NE(text(L"FileDescription"), L"");
    EXPECT_NE(text(L"LegalCopyright").find(L"Copyright"), std::wstring::npos);

    std::wstring about;
    for (const form::ControlSpec& c : AboutWindowControls())
        if (c.caption && wcsstr(c.caption, L"Ver:")) about = c.caption;
    // The about text must carry "Ver:", the resource version and a line break.
    EXPECT_NE(about.find(L"Ver:" + version + L"\r\n"), std::wstring::npos) << about;

    // LOAD_LIBRARY_AS_DATAFILE maps the image to read its resources without running any of its
    // code.
    HMODULE image = LoadLibraryExW(app.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(image);
    HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_TRUE(found);
    const char* manifest = static_cast<const char*>(LockResource(LoadResource(image, found)));
    // The manifest bytes are copied by their resource size, not read up to a terminator.
    std::string identity(manifest, SizeofResource(image, found));
    std::string narrow(version.begin(), version.end());
    EXPECT_NE(identity.find("name=\"KorvelQuillbox\" version=\"" + narrow + "\""), std::string::npos);
    FreeLibrary(image);
}

}  // namespace
}  // namespace app
