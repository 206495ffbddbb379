/*
 * Tests drive real windows built from control specs. FormTest makes a form with a red label, a
 * two-page tab control holding a list box (page 0) and a picture button (page 1), a picture box
 * with a label inside it, and a tree view, then shows it without activating it. The tests check
 * lookup by name, death on misspelt names and mismatched events, page visibility and layout, event
 * delivery, tree selection causes, painting, the timer, work sent to the window's thread, close
 * queries and flows. Separate tests cover a report list view with check boxes, Picture decoding
 * and the masked input box.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <thread>

#include "form/form.h"
#include "form/input_box.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "sys/gbk.h"
#include "tests/support/gui_driver.h"

namespace form {
namespace {

// "列表" and "按钮" sit on different pages of "夹", so only one of them is shown at a time. "面板字" is
// placed inside "面板".
std::vector<ControlSpec> Controls() {
    Look red;
    red.back = RGB(255, 0, 0);
    return {
        Control(L"标签", Kind::TransparentLabel).At(10, 10, 100, 20).Caption(L"标题").Styled(red),
        Control(L"夹", Kind::TabControl).At(10, 40, 200, 150).Caption(L"一|二"),
        Control(L"列表", Kind::ListBox).In(L"夹", 0).At(0, 0, 200, 100),
        Control(L"按钮", Kind::PictureButton).In(L"夹", 1).At(5, 5, 100, 30).Caption(L"下载"),
        Control(L"面板", Kind::PictureBox).At(220, 10, 100, 100),
        Control(L"面板字", Kind::TransparentLabel).In(L"面板").At(0, 0, 100, 20).Caption(L"字"),
        Control(L"树", Kind::TreeView).At(220, 120, 150, 150),
    };
}

class FormTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(form_.Create(L"测试", 400, 300, Controls(), nullptr, RGB(255, 255, 255)));
        // SW_SHOWNA shows the window without activating it.
        ShowWindow(form_.Handle(), SW_SHOWNA);
        test::Pump(30);
    }
    Form form_;
};

TEST_F(FormTest, ControlsAreChildWindowsFoundByName) {
    EXPECT_EQ(test::WindowText(form_.Get(L"标签")), L"标题");
    EXPECT_EQ(test::WindowText(form_.Get(L"按钮")), L"下载");
    EXPECT_TRUE(form_.Has(L"列表"));
    EXPECT_FALSE(form_.Has(L"没有"));
    EXPECT_EQ(GetParent(form_.Get(L"面板字")), form_.Get(L"面板"));
    EXPECT_EQ(form_.NameOf(form_.Get(L"列表")), L"列表");
}

// A misspelt name is a mistake in the program: it ends the program at once, in
// tests too, rather than doing nothing.
TEST_F(FormTest, AnUnknownNameEndsTheProgram) {
    // The threadsafe style runs each death test in a fresh run of the test program rather than a
    // fork of this one, which already has windows.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(form_.SetVisible(L"没有", false), "no control named");
    EXPECT_DEATH(form_.Get(L"标 签"), "no control named");
    // "标签" exists but is a label, so the failure names its misuse rather than a missing control.
    EXPECT_DEATH(form_.Tree(L"标签"), "used as a tree view");
    EXPECT_DEATH(form_.On(L"没有", [](const Click&) {}), "no control named");
}

// A handler bound for an event its control never raises would never run: binding it
// ends the program, as a misspelt name does. Each kind still takes its own events.
TEST_F(FormTest, AHandlerForAnEventTheControlNeverRaisesEndsTheProgram) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(form_.On(L"按钮", [](const RowClick&) {}), "never raises");
    EXPECT_DEATH(form_.On(L"列表", [](const Click&) {}), "never raises");
    EXPECT_DEATH(form_.On(L"树", [](const RowLinkClick&) {}), "never raises");
    EXPECT_DEATH(form_.On(L"标签", [](const TextChange&) {}), "never raises");
    EXPECT_DEATH(form_.On(kWindowItself, [](const Click&) {}), "never raises");
    EXPECT_DEATH(form_.On(L"面板", [](const Tick&) {}), "never raises");
    // Raising an event directly on a control whose kind does not declare it dies as well.
    EXPECT_DEATH(Raise(form_.Get(L"按钮"), RowClick{1, L"甲"}), "does not declare");

    // The same controls take the events of their own kinds without dying.
    form_.On(L"按钮", [](const Click&) {});
    form_.On(L"列表", [](const RowClick&) {});
    form_.On(L"树", [](const TreeSelection&) {});
    form_.On(L"树", [](const FocusLeft&) {});
    form_.On(L"夹", [](const MouseDown&) {});
    form_.On(kWindowItself, [](const Tick&) {});
}

TEST_F(FormTest, OnlyTheCurrentPageIsShown) {
    EXPECT_EQ(form_.CurrentPage(L"夹"), 0);
    EXPECT_TRUE(IsWindowVisible(form_.Get(L"列表")));
    EXPECT_FALSE(IsWindowVisible(form_.Get(L"按钮")));
    // Switching to page 1 hides page 0's list and shows the button.
    form_.SetCurrentPage(L"夹", 1);
    EXPECT_EQ(form_.CurrentPage(L"夹"), 1);
    EXPECT_FALSE(IsWindowVisible(form_.Get(L"列表")));
    EXPECT_TRUE(IsWindowVisible(form_.Get(L"按钮")));
    // Hidden by its own flag, a control stays hidden on its page.
    form_.SetVisible(L"按钮", false);
    EXPECT_FALSE(IsWindowVisible(form_.Get(L"按钮")));
    // IsSetVisible reports the control's own flag, which is false here although its page is
    // current.
    EXPECT_FALSE(form_.IsSetVisible(L"按钮"));
}

TEST_F(FormTest, PageControlsAreLaidOutOnTheTab) {
    RECT r;
    GetWindowRect(form_.Get(L"列表"), &r);
    MapWindowPoints(nullptr, form_.Handle(), reinterpret_cast<POINT*>(&r), 2);
    // The list at (0,0) on its page lands at the tab's own corner (10,40) in the form's client
    // area.
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 40);
    form_.SetTop(L"列表", 20);
    form_.SetHeight(L"列表", 50);
    GetWindowRect(form_.Get(L"列表"), &r);
    MapWindowPoints(nullptr, form_.Handle(), reinterpret_cast<POINT*>(&r), 2);
    // SetTop 20 is counted from the tab's top: 40 + 20 = 60.
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.bottom - r.top, 50);
}

TEST_F(FormTest, EventsReachTheirHandlers) {
    int clicks = 0, downs = 0;
    form_.On(L"按钮", [&](const Click&) { ++clicks; });
    form_.On(L"标签", [&](const MouseDown&) { ++downs; });
    form_.SetCurrentPage(L"夹", 1);
    // The button is on page 1, shown since the previous line.
    test::Click(form_.Get(L"按钮"), 10, 10);
    EXPECT_EQ(clicks, 1);
    test::LeftDown(form_.Get(L"按钮"), 10, 10);
    test::LeftUp(form_.Get(L"按钮"), 500, 10);  // released off the button: no click
    EXPECT_EQ(clicks, 1);
    test::LeftDown(form_.Get(L"标签"), 5, 5);
    EXPECT_EQ(downs, 1);

    // A list's report of a row's button or link reaches the handler of that kind, and
    // says whether one took it; menu commands reach the window's own.
    std::vector<int> rows, links, commands;
    HWND list = form_.Get(L"列表");
    std::vector<std::wstring> titles;
    // With no RowClick handler bound yet, Raise answers false.
    EXPECT_FALSE(Raise(list, RowClick{3, L"丙"}));
    form_.On(L"列表", [&](const RowClick& click) {
        rows.push_back(click.row);
        titles.push_back(click.title);
    });
    EXPECT_TRUE(Raise(list, RowClick{3, L"丙"}));
    EXPECT_FALSE(Raise(list, RowLinkClick{4, L"丁"}));
    form_.On(L"列表", [&](const RowLinkClick& click) { links.push_back(click.row); });
    // Only row 5 is recorded: row 4 was raised before the handler was bound.
    Raise(list, RowLinkClick{5, L"戊"});
    form_.On(kWindowItself, [&](const Command& command) { commands.push_back(command.id); });
    // The command id 105 travels in the low word of wParam.
    SendMessageW(form_.Handle(), WM_COMMAND, MAKEWPARAM(105, 0), 0);
    EXPECT_EQ(rows, std::vector<int>{3});
    EXPECT_EQ(titles, std::vector<std::wstring>{L"丙"});
    EXPECT_EQ(links, std::vector<int>{5});
    EXPECT_EQ(commands, std::vector<int>{105});
}

// The tree's handler hears the item selected and who chose it: the mouse, the keys
// or the program.
TEST_F(FormTest, TreeSelectionSaysItsTextAndCause) {
    TreeView tree = form_.Tree(L"树");
    for (const wchar_t* text : {L"甲", L"乙", L"丙"}) tree.AddItem(text);
    std::vector<TreeSelection> seen;
    form_.On(L"树", [&](const TreeSelection& picked) { seen.push_back(picked); });
    auto last = [&] {
        return seen.empty() ? std::wstring(L"none")
                            : seen.back().text + (seen.back().byMouse ? L" mouse" : L"") +
                                  (seen.back().byKeyboard ? L" keys" : L"");
    };

    // A selection made by the program carries neither the mouse nor the keys flag.
    ASSERT_TRUE(tree.SelectAt(0));
    EXPECT_EQ(last(), L"甲");
    // The posted key reaches the tree only while the form is in the foreground and the tree has
    // focus; down from "甲" selects "乙".
    SetForegroundWindow(form_.Handle());
    test::Pump(50);
    SetFocus(tree.Handle());
    test::PostKey(VK_DOWN);
    test::Pump(50);
    EXPECT_EQ(last(), L"乙 keys");

    HWND treeWindow = tree.Handle();
    // The caret is on "乙", so its next sibling is "丙".
    auto third = (HTREEITEM)SendMessageW(treeWindow, TVM_GETNEXTITEM, TVGN_NEXT,
                                         SendMessageW(treeWindow, TVM_GETNEXTITEM, TVGN_CARET, 0));
    RECT r = {};
    // TRUE asks for the rectangle of the item's text only; the click goes to its centre.
    ASSERT_TRUE(TreeView_GetItemRect(treeWindow, third, &r, TRUE));
    // Other tests' windows share the screen: the click must land on this one.
    SetWindowPos(form_.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    test::RealClick(treeWindow, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_TRUE(test::WaitUntil([&] { return last() == L"丙 mouse"; }, 2000)) << sys::ToGbk(last());
    SetWindowPos(form_.Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    // Clearing the selection reports an empty text with no cause.
    tree.ClearSelection();
    EXPECT_EQ(last(), L"");
}

TEST_F(FormTest, LabelPaintsItsTextOnItsColour) {
    // The label is 100 by 20, so 2000 pixels in all.
    test::Capture cap = test::CaptureClient(form_.Get(L"标签"));
    ASSERT_EQ(cap.width, 100);
    int red = 0, dark = 0;
    for (COLORREF c : cap.pixels) {
        if (c == RGB(255, 0, 0)) ++red;
        if (GetRValue(c) < 160) ++dark;
    }
    // More than half of them red means the background is painted in the label's colour.
    EXPECT_GT(red, 1000);
    // The background's red channel is 255, so a pixel whose red is below 160 belongs to the text.
    EXPECT_GT(dark, 5);  // the text
}

TEST_F(FormTest, TimerTicksUntilStopped) {
    int ticks = 0;
    form_.On(kWindowItself, [&](const Tick&) { ++ticks; });
    form_.SetTimerPeriod(20);
    EXPECT_TRUE(test::WaitUntil([&] { return ticks >= 2; }, 2000));
    // Period 0 stops the timer; the count must stay the same over the next 100 ms.
    form_.SetTimerPeriod(0);
    int seen = ticks;
    test::Pump(100);
    EXPECT_EQ(ticks, seen);
}

TEST_F(FormTest, WorkerThreadRunsItsWorkOnTheWindowsThread) {
    DWORD ranOn = 0;
    // ranOn records the thread that ran the inner lambda; the test thread made the window, so the
    // two ids must match.
    std::thread worker([&] { form_.RunOnUiThread([&] { ranOn = GetCurrentThreadId(); }); });
    EXPECT_TRUE(test::WaitUntil([&] { return ranOn != 0; }, 2000));
    worker.join();
    EXPECT_EQ(ranOn, GetCurrentThreadId());
}

TEST_F(FormTest, CloseQueryCanKeepTheWindow) {
    bool allow = false;
    int destroyed = 0;
    form_.OnCloseQuery([&] { return allow; });
    form_.OnDestroy([&] { ++destroyed; });
    // The close query answers false, so the window stays.
    SendMessageW(form_.Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(form_.Handle()));
    allow = true;
    HWND w = form_.Handle();
    // Now the query allows it: the window is destroyed and OnDestroy runs once.
    SendMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(destroyed, 1);
}

// A flow runs alone: one asked for while it waits is dropped, a close request waits
// for its end, and a control of a hidden page gets no input meanwhile, whichever loop
// takes it from the queue (here a plain one, as a control's own would be).
TEST_F(FormTest, AFlowRunsAloneAndTheWindowClosesAfterIt) {
    int flows = 0, clicks = 0;
    bool openAfterClose = false;
    form_.On(L"按钮", [&](const Click&) { ++clicks; });
    HWND hidden = form_.Get(L"按钮");  // on the page not shown
    HWND window = form_.Handle();
    form_.StartFlow([&] {
        ++flows;
        // Asked for while the first flow runs, this one is dropped, so flows ends at 1.
        form_.StartFlow([&] { ++flows; });
        // These presses and keys go to the button on the hidden page; the hook turns them into
        // nothing, so clicks stays 0.
        PostMessageW(hidden, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        PostMessageW(hidden, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        PostMessageW(hidden, WM_KEYDOWN, VK_SPACE, 1);
        PostMessageW(hidden, WM_KEYUP, VK_SPACE, 0xC0000001);
        MSG msg;
        // A plain loop of 20 rounds 10 ms apart, without the form's own dispatching.
        for (int i = 0; i < 20; ++i, Sleep(10))
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        // The close asked for during the flow leaves the window open until the flow ends.
        SendMessageW(window, WM_CLOSE, 0, 0);
        openAfterClose = IsWindow(window);
    });
    test::Pump(300);
    EXPECT_EQ(flows, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(openAfterClose);
    EXPECT_FALSE(IsWindow(window));
}

// A report list as the multi-task list: rows as high as their 32-pixel pictures.
TEST(ListViewForm, CheckBoxesSitInTheMiddleOfTheirRowsAndKeepTheirTicks) {
    Form form;
    ASSERT_TRUE(form.Create(L"列表", 400, 300, {Control(L"表", Kind::ListView).At(0, 0, 400, 300)}, nullptr,
                            RGB(255, 255, 255)));
    ListView list = form.List(L"表");
    list.AddColumns({{L"", 60}, {L"名称", 200}});
    // A 32-by-32 image list makes each row 32 pixels high.
    list.SetSmallImages(ImageList_Create(32, 32, ILC_COLOR32, 0, 1));
    const wchar_t* titles[] = {L"甲", L"乙", L"丙"};
    std::vector<bool> ticks(3, false);
    // The rows come from three callbacks: the text of a cell, a row's tick, and setting a row's
    // tick, which SetChecked reaches.
    list.ServeRows({[&](int row, int) { return std::wstring(titles[row]); },
                    [&](int row) { return ticks[row]; }, [&](int row, bool ticked) { ticks[row] = ticked; }});
    list.SetRowCount(3);
    list.SetChecked(1, true);
    EXPECT_TRUE(ticks[1]) << "the source keeps the tick";
    list.CentreCheckBoxes(32);
    EXPECT_FALSE(list.IsChecked(0));
    EXPECT_TRUE(list.IsChecked(1));
    ShowWindow(form.Handle(), SW_SHOWNA);
    test::Pump(50);
    test::Capture cap = test::CaptureClient(list.Handle());
    std::vector<int> ink;  // per row, the pixels of its box
    for (int row = 0; row < list.RowCount(); ++row) {
        SCOPED_TRACE(row);
        RECT item = {}, picture = {};
        ListView_GetItemRect(list.Handle(), row, &item, LVIR_BOUNDS);
        ListView_GetItemRect(list.Handle(), row, &picture, LVIR_ICON);
        // top and bottom start inverted so that min and max narrow them to the inked span; n
        // counts pixels whose green is 200 or less, left of the row's picture.
        int top = item.bottom, bottom = item.top, n = 0;
        for (int y = item.top; y < item.bottom; ++y) {
            for (int x = item.left; x < picture.left; ++x) {
                if (GetGValue(cap.at(x, y)) > 200) continue;
                ++n;
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
        ASSERT_GT(n, 0) << "no check box drawn";
        // Centred box: the sum of its top and bottom matches the row's within 2, so the two
        // centres are within a pixel.
        EXPECT_NEAR(top + bottom, item.top + item.bottom, 2) << "box " << top << ".." << bottom;
        ink.push_back(n);
    }
    // The ticked row draws more ink; the two unticked rows draw the same.
    EXPECT_GT(ink[1], ink[0]) << "the tick";
    EXPECT_EQ(ink[0], ink[2]);

    // A press on a row's box ticks it, and a second one clears it, in the source.
    RECT item = {}, picture = {};
    ListView_GetItemRect(list.Handle(), 2, &item, LVIR_BOUNDS);
    ListView_GetItemRect(list.Handle(), 2, &picture, LVIR_ICON);
    LVHITTESTINFO hit = {};
    hit.pt.y = (item.top + item.bottom) / 2;
    // Scans along the middle of row 2 until the hit test reports its state icon, the check box.
    for (hit.pt.x = item.left; hit.pt.x < picture.left; ++hit.pt.x)
        if (ListView_HitTest(list.Handle(), &hit) == 2 && (hit.flags & LVHT_ONITEM) == LVHT_ONITEMSTATEICON)
            break;
    ASSERT_LT(hit.pt.x, picture.left) << "no box to press";
    // The first press ticks row 2 and the second clears it, in both the source and the list.
    for (bool ticked : {true, false}) {
        SendMessageW(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hit.pt.x, hit.pt.y));
        SendMessageW(list.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(hit.pt.x, hit.pt.y));
        EXPECT_EQ(ticks[2], ticked);
        EXPECT_EQ(list.IsChecked(2), ticked);
    }
    EXPECT_TRUE(ticks[1] && !ticks[0]) << "the other rows keep theirs";

    // A press on a row's texts selects it and leaves its tick as it is.
    for (int x : {int(picture.right) + 4, 100, 200}) {
        SCOPED_TRACE(x);
        SendMessageW(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, hit.pt.y));
        SendMessageW(list.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, hit.pt.y));
        test::Pump(20);
        EXPECT_FALSE(ticks[2]);
        EXPECT_EQ(ListView_GetNextItem(list.Handle(), -1, LVNI_SELECTED), 2);
    }
}

TEST(Picture, DecodesAnimatedAndStillPictures) {
    // The loading GIF is 80 wide, has several frames and a positive first delay.
    auto gif = Picture::FromBytes(ResourceBytes(IDR_LOADING));
    ASSERT_TRUE(gif != nullptr);
    EXPECT_EQ(gif->Width(), 80);
    EXPECT_GT(gif->FrameCount(), 1u);
    EXPECT_GT(gif->CurrentDelay(), 0);
    auto png = Picture::FromBytes(ResourceBytes(IDR_NOTICE));
    ASSERT_TRUE(png != nullptr);
    EXPECT_EQ(png->Width(), 300);
    EXPECT_EQ(png->FrameCount(), 1u);
    EXPECT_EQ(Picture::FromBytes("not a picture"), nullptr);
    // Empty bytes give nullptr from the first check, before any stream is made.
    EXPECT_EQ(Picture::FromBytes(""), nullptr);
}

TEST(InputBox, MaskedAnswerAndCancel) {
    // A helper thread answers the box while AskText waits; the last argument asks for a masked
    // entry.
    std::thread answer([] { test::AnswerInputBox(L"秘密Pass", IDOK); });
    std::wstring text;
    EXPECT_TRUE(AskText(nullptr, L"请输入启动密码", L"", true, text));
    answer.join();
    EXPECT_EQ(text, L"秘密Pass");

    std::thread cancel([] { test::AnswerInputBox(L"x", IDCANCEL); });
    // Cancelling makes AskText answer false.
    EXPECT_FALSE(AskText(nullptr, L"请输入启动密码", L"", true, text));
    cancel.join();
}

}  // namespace
}  // namespace form
