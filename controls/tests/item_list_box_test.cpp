/*
 * Drives an ItemListBox attached to a real owner window and an owner-drawn list box through
 * messages, simulated pointer moves and keys. It checks the rows, their hot states and the clicks
 * the owner's procedure collects in the fixture's reports. Each test starts from a fresh list. The
 * row positions from OnButton, OnLink and OnText assume 60-pixel rows, and button points only hit
 * once Redraw has drawn the rows and stored their button rectangles. Hover is read back through
 * the list's accessibility object, so it reflects what a screen reader is told.
 */
#include "controls/tests/item_list_fixture.h"
#include "form/message_loop.h"

using controls::ButtonKind;
using controls::HotState;
using controls::ItemListBox;

namespace {

using ItemListBoxTest = fixture::ItemListFixture;

// A second Attach on the same box keeps the first list and leaves the other list's procedure
// untouched; destroying the box puts both original procedures back.
TEST_F(ItemListBoxTest, AttachOnceAndPutProceduresBackOnDestruction) {
    // Attaching sets the fixed row height to 60, the basis of every row * 60 position the fixture
    // computes.
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 60);
    EXPECT_NE(GetWindowLongPtrW(list, GWLP_WNDPROC), originalListProc);

    HWND otherList = ExtraList();
    LONG_PTR otherProc = GetWindowLongPtrW(otherList, GWLP_WNDPROC);
    box->Attach(owner, otherList);
    EXPECT_EQ(box->GetListWindow(), list);
    EXPECT_EQ(GetWindowLongPtrW(otherList, GWLP_WNDPROC), otherProc);

    box.reset();
    EXPECT_EQ(GetWindowLongPtrW(list, GWLP_WNDPROC), originalListProc);
    EXPECT_EQ(GetWindowLongPtrW(owner, GWLP_WNDPROC), originalOwnerProc);
}

// Attached, a list reports its clicks to the owner, naming itself.
TEST_F(ItemListBoxTest, NothingBeforeAttach) {
    ItemListBox fresh;
    // Without a list attached, AddItem answers -1.
    EXPECT_EQ(fresh.AddItem(0, false, "", L"t", L"d", ButtonKind::Download), -1);

    HWND list2 = ExtraList();
    fresh.Attach(owner, list2);
    fresh.AddItem(0, false, "", L"t", L"d", ButtonKind::Download);
    UpdateWindow(list2);
    test::Pump(20);
    // Only drawing stores the button rectangle, so a zero width here would make the click below
    // miss the button.
    ASSERT_NE(fresh.RowAt(0)->buttonRect.width, 0);
    test::Click(list2, OnButton(0).x, OnButton(0).y);
    EXPECT_EQ(buttonClicks, std::vector<int>{0});
    // The owner learns which list raised the click from the message's wParam.
    EXPECT_EQ(fixture::reports.from, list2);
}

TEST_F(ItemListBoxTest, RowsAreAddedReadUpdatedAndCleared) {
    EXPECT_EQ(box->AddItem(0, false, "icon", L"A", L"a", ButtonKind::Download), 0);
    EXPECT_EQ(box->AddItem(0, false, "", L"C", L"c", ButtonKind::NoButton), 1);
    // With true the row goes in at the given position: B at 1 pushes C from 1 to 2, while false
    // appends.
    EXPECT_EQ(box->AddItem(1, true, "", L"B", L"b", ButtonKind::Download), 1);
    // A position past the count (4 with three rows) or a negative one answers -1 and adds no row,
    // as the count of 3 shows.
    EXPECT_EQ(box->AddItem(4, true, "", L"X", L"x", ButtonKind::Download), -1);
    EXPECT_EQ(box->AddItem(-1, true, "", L"X", L"x", ButtonKind::Download), -1);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(box->GetItem(1).title, L"B");
    EXPECT_EQ(box->GetItem(2).title, L"C");

    box->AddItem(0, false, "", L"B", L"second B", ButtonKind::Download);
    // UpdateItem finds the row by title: of the two rows titled B only the first, at index 1,
    // changes, since the one at 3 keeps number 0; an unknown title changes nothing.
    box->UpdateItem(L"B", 42, L"new", L"extra", L"1.5 GB", ButtonKind::NoButton);
    box->UpdateItem(L"nobody", 7, L"x", L"x", L"x", ButtonKind::Download);
    controls::ItemRow b = box->GetItem(1);
    EXPECT_EQ(b.number, 42);
    EXPECT_EQ(b.description, L"new");
    EXPECT_EQ(b.secondaryText, L"1.5 GB");
    EXPECT_EQ(b.kind, ButtonKind::NoButton);
    EXPECT_EQ(b.extraText, L"");  // carried in the row, not handed out
    EXPECT_EQ(b.buttonState, HotState::None);
    EXPECT_EQ(box->GetItem(3).description, L"second B");
    EXPECT_EQ(*box->GetItem(0).icon, "icon");
    EXPECT_EQ(box->GetItem(3).number, 0);

    // An index past the end gives a default-built copy whose kind is 0, not the NoButton an
    // ItemRow starts with.
    controls::ItemRow none = box->GetItem(9);
    EXPECT_TRUE(none.title.empty());
    EXPECT_EQ(none.kind, ButtonKind(0));

    box->Clear();
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
    // After Clear, RowAt answers null even for an index that had a row.
    EXPECT_EQ(box->RowAt(0), nullptr);
}

TEST_F(ItemListBoxTest, HoverFollowsThePointer) {
    // Text, button and link of one row each have their own hot state; moving between them within
    // the row cools the part the pointer left.
    AddRows({ButtonKind::Download, ButtonKind::Download, ButtonKind::Download});
    Move(OnText(1));
    EXPECT_EQ(Hovered(), 1);
    EXPECT_EQ(ButtonState(1), HotState::Normal);
    Move(OnButton(1));
    EXPECT_EQ(ButtonState(1), HotState::Hot);
    Move(OnText(1));
    EXPECT_EQ(ButtonState(1), HotState::Normal);
    Move(OnLink(1));
    EXPECT_EQ(LabelState(1), HotState::Hot);

    // Straight from the button onto another row, or out of the list: the button cools.
    Move(OnButton(1));
    Move(OnText(2));
    EXPECT_EQ(Hovered(), 2);
    EXPECT_EQ(ButtonState(1), HotState::Normal);
    Move(OnButton(2));
    SendMessageW(list, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Hovered(), -1);
    EXPECT_EQ(ButtonState(2), HotState::Normal);

    Move({100, 400});  // below the last row, inside the list
    // Hover stays on row 2, so the empty part of the list below the rows does not count as leaving
    // it.
    EXPECT_EQ(Hovered(), 2);
}

// The hovered look belongs to the row under the pointer: rows that come afresh (the
// list refilled), move under it (a scroll) or are hidden leave none looking hovered.
TEST_F(ItemListBoxTest, NoRowStaysHoveredOnceTheRowsGoOrMove) {
    AddRows({ButtonKind::Download, ButtonKind::Download});
    Move(OnText(1));
    ASSERT_EQ(Hovered(), 1);
    box->Clear();
    for (const wchar_t* title : {L"new 0", L"new 1"})
        box->AddItem(0, false, "", title, L"", ButtonKind::Download);
    EXPECT_EQ(Hovered(), -1);

    // Twelve more rows make the list scroll; the real cursor is also put over row 2, so that after
    // one line of scrolling row 3 lies under it.
    for (int i = 0; i < 12; ++i) AddRows({ButtonKind::Download});
    POINT over = OnText(2), screen = over;
    ClientToScreen(list, &screen);
    SetCursorPos(screen.x, screen.y);
    Move(over);
    ASSERT_EQ(Hovered(), 2);
    SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Hovered(), 3) << "the row now under the pointer";
    // Hiding the list clears the hover.
    ShowWindow(list, SW_HIDE);
    EXPECT_EQ(Hovered(), -1);
}

TEST_F(ItemListBoxTest, SelectedRowIsNeverHovered) {
    AddRows({ButtonKind::Download, ButtonKind::Download});
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    // Selecting row 0 by message and then clicking it makes it the selected row.
    test::Click(list, OnText(0).x, OnText(0).y);
    ASSERT_EQ(Selected(), 0);
    Move(OnText(1));
    EXPECT_EQ(Hovered(), 1);
    Move(OnText(0));
    Move(OnText(0));
    // Even with the pointer moved over it twice, the selected row is not reported hovered, and row
    // 1 has lost its hover.
    EXPECT_EQ(Hovered(), -1);
}

TEST_F(ItemListBoxTest, ReleaseReportsTheRowUnderThePointer) {
    AddRows({ButtonKind::Download, ButtonKind::Download, ButtonKind::Download});
    Down(OnButton(0));
    EXPECT_EQ(ButtonState(0), HotState::Pressed);
    // The press started on row 0's button, but the click is reported for row 2, the row under the
    // release, and row 0's button returns to Normal.
    Up(OnButton(2));
    EXPECT_EQ(buttonClicks, std::vector<int>{2});
    EXPECT_EQ(fixture::reports.titles, std::vector<std::wstring>{L"row 2"});  // as the row shows it
    EXPECT_EQ(fixture::reports.from, list);
    EXPECT_TRUE(labelClicks.empty());
    EXPECT_EQ(ButtonState(0), HotState::Normal);
    Up(OnButton(2));  // the press is over: a second release is no click
    EXPECT_EQ(buttonClicks.size(), 1u);

    // Released away from any button: nothing reported, the press is over.
    Down(OnButton(1));
    Up(OnText(1));
    EXPECT_EQ(buttonClicks.size(), 1u);
    EXPECT_EQ(ButtonState(1), HotState::Normal);

    // The rows replaced between press and release: the pressed row has gone, and the
    // new row under the pointer was never pressed.
    Down(OnButton(1));
    box->Clear();
    AddRows({ButtonKind::Download, ButtonKind::Download});
    Up(OnButton(1));
    EXPECT_EQ(buttonClicks.size(), 1u);
    EXPECT_EQ(ButtonState(1), HotState::Normal);
}

TEST_F(ItemListBoxTest, KindsDecideWhatTakesAPress) {
    // Download takes presses on the button only, NoButton on neither, and kind 9, being neither of
    // the two, on both the button and the link.
    struct Case {
        ButtonKind kind;
        bool button, link;
    } cases[] = {
        {ButtonKind::NoButton, false, false},
        {ButtonKind::Download, true, false},
        {ButtonKind(9), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.kind);
        box->Clear();
        buttonClicks.clear();
        labelClicks.clear();
        // Row 0 is always Download, so row 1, at y = 90, is the row under test.
        AddRows({ButtonKind::Download, c.kind});

        Down(OnButton(1));
        EXPECT_EQ(ButtonState(1), c.button ? HotState::Pressed : HotState::Normal);
        Up(OnButton(1));
        EXPECT_EQ(buttonClicks, c.button ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_EQ(Selected(), 1);  // the list box still selects the row

        Down(OnLink(1));
        EXPECT_EQ(LabelState(1), c.link ? HotState::Pressed : HotState::Normal);
        Up(OnLink(1));
        EXPECT_EQ(labelClicks, c.link ? std::vector<int>{1} : std::vector<int>{});
        // The link is back to Normal after the release whether or not it took the press.
        EXPECT_EQ(LabelState(1), HotState::Normal);
    }
}

TEST_F(ItemListBoxTest, KeysMoveTheCaretPressTheButtonAndFindTitles) {
    // Eleven titles fill rows 0 to 10 and the NoButton row is appended as row 11, so last is 11.
    const wchar_t* titles[] = {L"Alpha", L"Beta",  L"Gamma", L"Delta", L"Epsilon", L"Zeta",
                               L"Eta",   L"Theta", L"Iota",  L"Kappa", L"Omega"};
    for (const wchar_t* title : titles) box->AddItem(0, false, "", title, L"", ButtonKind::Download);
    box->AddItem(0, false, "", L"No address", L"", ButtonKind::NoButton);
    const int last = (int)std::size(titles);
    Redraw();
    GiveListTheKeyboard();
    // Each key is posted and the pending events processed so the list has handled it before the
    // check.
    auto press = [](WPARAM key) {
        test::PostKey(key);
        form::ProcessPendingEvents();
    };
    auto caret = [&] { return (int)SendMessageW(list, LB_GETCARETINDEX, 0, 0); };

    // The keyboard arriving marks the first row, so the first Down moves on from it.
    EXPECT_EQ(Selected(), 0);
    press(VK_DOWN);
    EXPECT_EQ(caret(), 1);
    press(VK_END);
    EXPECT_EQ(caret(), last);
    press(VK_RETURN);  // a row without a button: nothing to press
    press(VK_HOME);
    EXPECT_EQ(caret(), 0);
    press(VK_DOWN);
    EXPECT_EQ(caret(), 1);
    press(VK_NEXT);  // a page is several rows
    int paged = caret();
    // A page down from row 1 lands past row 4, and the page up below comes back more than three
    // rows.
    EXPECT_GT(paged, 3);
    press(VK_PRIOR);
    EXPECT_LT(caret(), paged - 3);
    press(VK_HOME);
    press(VK_DOWN);
    press(VK_UP);
    EXPECT_EQ(caret(), 0);
    EXPECT_TRUE(buttonClicks.empty());

    press(VK_RETURN);
    press(VK_SPACE);
    // Return and Space each press the caret row's button, giving two clicks for row 0.
    EXPECT_EQ(buttonClicks, (std::vector<int>{0, 0}));
    test::PostChars(L"om");
    form::ProcessPendingEvents();
    // Typing "om" finds Omega at index 10, the only title starting with those letters, and also
    // selects it.
    EXPECT_EQ(caret(), 10);
    EXPECT_EQ(Selected(), 10);
    press(VK_RETURN);
    EXPECT_EQ(buttonClicks, (std::vector<int>{0, 0, 10}));

    ShowWindow(list, SW_HIDE);  // behind another page: the keys press nothing
    SetFocus(list);
    press(VK_RETURN);
    EXPECT_EQ(buttonClicks.size(), 3u);
}

TEST_F(ItemListBoxTest, DoubleClickReportsOneClick) {
    AddRows({ButtonKind::Download});
    POINT p = OnButton(0);
    test::Click(list, p.x, p.y);
    // A click, then a double-click message and a release over the same button, reports only the
    // first click.
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    Up(p);
    EXPECT_EQ(buttonClicks, std::vector<int>{0});
}

TEST_F(ItemListBoxTest, EmptyListIsWhiteAndIgnoresThePointer) {
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    test::Pump(20);
    test::Capture cap = test::CaptureClient(list);
    ASSERT_GT(cap.width, 0);
    int nonWhite = 0;
    for (COLORREF c : cap.pixels) nonWhite += c != RGB(255, 255, 255);
    // With no rows the whole client area is painted white, with no frame or separator.
    EXPECT_EQ(nonWhite, 0);

    Move({100, 30});
    test::Click(list, 100, 30);
    // Moves and clicks at the text place and the button place of where row 0 would be change
    // nothing.
    test::Click(list, ClientWidth() - 70, 30);
    EXPECT_EQ(Hovered(), -1);
    EXPECT_TRUE(buttonClicks.empty());
    AddRows({ButtonKind::Download});
    Up(OnButton(0));  // no press carried over from the empty list
    EXPECT_TRUE(buttonClicks.empty());
}

TEST_F(ItemListBoxTest, EraseFillsOnlyBelowTheLastRow) {
    AddRows({ButtonKind::Download, ButtonKind::Download});
    HDC screen = GetDC(list);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap matches the list's size of 608 by 490, filled red so that every pixel the erase
    // leaves alone shows.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 608, 490);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 608, 490};
    FillRect(dc, &all, fixture::RedBrush());
    EXPECT_EQ(SendMessageW(list, WM_ERASEBKGND, (WPARAM)dc, 0), 1);
    // Two rows of 60 pixels cover y 0 to 119: the erase leaves those red, whitens from y 120 down
    // to the client's bottom-right corner and answers 1.
    EXPECT_EQ(GetPixel(dc, 300, 119), RGB(255, 0, 0));  // last row, left alone
    EXPECT_EQ(GetPixel(dc, 300, 120), RGB(255, 255, 255));
    RECT client;
    GetClientRect(list, &client);
    EXPECT_EQ(GetPixel(dc, client.right - 1, client.bottom - 1), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(list, screen);
}

TEST_F(ItemListBoxTest, UndrawnRowHasAZeroButton) {
    // A list created hidden is never drawn, so its rows keep the zero button rectangle.
    HWND hidden = ExtraList(false);
    ItemListBox other;
    other.Attach(owner, hidden);
    other.AddItem(0, false, "", L"t", L"d", ButtonKind::Download);
    other.AddItem(0, false, "", L"u", L"d", ButtonKind::Download);
    test::Pump(20);
    EXPECT_EQ(other.RowAt(1)->buttonRect, controls::RowRect{});
    // Its only point is the row's top-left pixel: a press anywhere else is not on it.
    struct Case {
        int x, y;
        HotState pressed;
    } cases[] = {{0, 60, HotState::Pressed}, {1, 60, HotState::Normal}, {0, 61, HotState::Normal}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        test::LeftDown(hidden, c.x, c.y);
        EXPECT_EQ(other.RowAt(1)->buttonState, c.pressed);
        // Each case ends with a release far away at (300, 300), so the next press starts with no
        // press held.
        test::LeftUp(hidden, 300, 300);
    }
}

}  // namespace
