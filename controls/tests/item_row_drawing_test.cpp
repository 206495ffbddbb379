#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <utility>

#include "controls/button_pictures.h"
#include "controls/tests/item_list_fixture.h"
#include "form/message_loop.h"
#include "res/resource_ids.h"

using controls::ButtonKind;
using controls::RowLook;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kBlue = RGB(26, 155, 249);      // pictures A, C, F, H
constexpr COLORREF kDarkBlue = RGB(26, 145, 239);  // B, D, G, I: under the pointer
constexpr COLORREF kNotSupported = RGB(128, 128, 128);

bool IsInk(COLORREF c) {
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 230;
}

class ItemRowDrawingTest : public fixture::ItemListFixture {
protected:
    test::Capture Screen() {
        Redraw();
        return test::CaptureClient(list);
    }
    // Pixels of row `row` in [x0, x1) x [y0, y1) (row coordinates) that match.
    int Count(const test::Capture& cap, int row, int x0, int y0, int x1, int y1,
              const std::function<bool(COLORREF)>& match) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += match(cap.at(x, row * 60 + y));
        }
        return n;
    }
    int Ink(const test::Capture& cap, int row, int x0, int y0, int x1, int y1) {
        return Count(cap, row, x0, y0, x1, y1, IsInk);
    }
    // First line of the row's title area (x 70 to 300, above y 25) with ink in it.
    int FirstInkLine(const test::Capture& cap, int row) {
        for (int y = 0; y < 25; ++y) {
            if (Ink(cap, row, 70, y, 300, y + 1)) return y;
        }
        return -1;
    }
};

TEST_F(ItemRowDrawingTest, EachLookHasItsFrame) {
    AddRows({ButtonKind::Download, ButtonKind::Download, ButtonKind::Download});
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    Move(OnText(2));
    ASSERT_EQ(Hovered(), 2);
    test::Capture cap = Screen();
    const int w = ClientWidth(), h = 60;

    struct Case {
        int row;
        RowLook look;
        std::function<bool(int x, int y)> grey;
    } cases[] = {
        {0, RowLook::Normal, [&](int x, int y) { return y == h - 1; }},
        {1, RowLook::Selected,
         [&](int x, int y) {
             return x == w - 1 || y == h - 1 || (y == 0 && x >= w - 4) || (x == 0 && y >= h - 4);
         }},
        {2, RowLook::Hovered, [&](int x, int y) { return x == 0 || x == w - 1 || y == h - 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.look);
        // The outer two rings of the row: grey where the frame shows, white elsewhere.
        int wrong = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                bool ring = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
                if (!ring) continue;
                COLORREF want = c.grey(x, y) ? kGrey : kWhite;
                if (cap.at(x, c.row * h + y) != want && wrong++ == 0) firstX = x, firstY = y;
            }
        }
        EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY;
    }
}

TEST_F(ItemRowDrawingTest, KindPicksPictureAndLink) {
    struct Case {
        ButtonKind kind;
        COLORREF fill;  // kWhite: no picture
        bool link;
    } cases[] = {
        {ButtonKind::NoButton, kWhite, false},
        {ButtonKind::Download, kBlue, false},
        {ButtonKind(9), kNotSupported, true},
    };
    for (const Case& c : cases) AddRows({c.kind});
    test::Capture cap = Screen();
    const int bx = ClientWidth() - 120, by = 15;
    for (int row = 0; row < (int)std::size(cases); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE((int)c.kind);
        EXPECT_EQ(box->RowAt(row)->buttonRect, (controls::RowRect{bx, by, 100, 30}));
        EXPECT_EQ(cap.at(bx + 3, row * 60 + by + 3), c.fill);
        EXPECT_EQ(cap.at(bx + 95, row * 60 + by + 25), c.fill);
        if (c.fill == kWhite) {
            EXPECT_EQ(Ink(cap, row, bx, by, bx + 100, by + 30), 0);
        }
        int linkInk = Ink(cap, row, bx - 75, by + 10, bx - 10, by + 26);
        if (c.link) {
            EXPECT_GT(linkInk, 40);
        } else {
            EXPECT_EQ(linkInk, 0);
        }
    }
}

TEST_F(ItemRowDrawingTest, ButtonDarkensUnderThePointer) {
    AddRows({ButtonKind::Download, ButtonKind::Download});
    const int bx = ClientWidth() - 120;
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        test::Capture cap = Screen();
        EXPECT_EQ(cap.at(bx + 3, row * 60 + 18), kBlue);
        Move(OnButton(row));
        cap = test::CaptureClient(list);
        EXPECT_EQ(cap.at(bx + 3, row * 60 + 18), kDarkBlue);
        Down(OnButton(row));  // held down: still the darker picture
        cap = test::CaptureClient(list);
        EXPECT_EQ(cap.at(bx + 3, row * 60 + 18), kDarkBlue);
        Up(OnText(row));
        cap = test::CaptureClient(list);
        EXPECT_EQ(cap.at(bx + 3, row * 60 + 18), kBlue);
    }
}

TEST_F(ItemRowDrawingTest, HotButtonCoolsWhenThePointerLeavesIt) {
    AddRows({ButtonKind::Download, ButtonKind::Download});
    const int bx = ClientWidth() - 120;
    Move(OnButton(0));
    EXPECT_EQ(test::CaptureClient(list).at(bx + 3, 18), kDarkBlue);
    Move(OnText(1));  // straight onto the next row
    test::Capture cap = test::CaptureClient(list);
    EXPECT_EQ(cap.at(bx + 3, 18), kBlue);
    Move(OnButton(1));
    SendMessageW(list, WM_MOUSELEAVE, 0, 0);  // out of the list
    EXPECT_EQ(test::CaptureClient(list).at(bx + 3, 60 + 18), kBlue);
}

TEST_F(ItemRowDrawingTest, FocusMarkIsOnTheRowWithTheKeyboard) {
    AddRows({ButtonKind::Download, ButtonKind::Download, ButtonKind::Download});
    GiveListTheKeyboard();
    test::PostKey(VK_HOME);
    test::PostKey(VK_DOWN);
    form::ProcessPendingEvents();
    test::Pump(20);
    ASSERT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), 1);
    const int w = ClientWidth();
    // The dotted frame 3 pixels inside the row: every other pixel of its top line.
    auto dotted = [&](const test::Capture& cap, int row) { return Ink(cap, row, 3, 3, w - 3, 4); };
    test::Capture cap = test::CaptureClient(list);
    EXPECT_GT(dotted(cap, 1), (w - 6) / 3);
    EXPECT_LT(dotted(cap, 1), w - 6);
    EXPECT_EQ(dotted(cap, 0), 0);
    EXPECT_EQ(dotted(cap, 2), 0);

    SetFocus(owner);  // the mark goes with the keyboard
    test::Pump(20);
    EXPECT_EQ(dotted(test::CaptureClient(list), 1), 0);
}

TEST_F(ItemRowDrawingTest, LongTextsEndInAnEllipsisAndShowWhole) {
    std::wstring longTitle = L"Long " + std::wstring(60, L'W');
    std::wstring longDescription = L"short\r\n" + std::wstring(90, L'w');
    box->AddItem(0, false, "", longTitle, longDescription, ButtonKind::Download);
    box->AddItem(0, false, "", L"Short", L"short", ButtonKind::Download);
    test::Capture cap = Screen();
    const int bx = ClientWidth() - 120, textEnd = bx - 8;
    EXPECT_TRUE(box->RowAt(0)->textCut);
    EXPECT_FALSE(box->RowAt(1)->textCut);

    struct Line {
        const char* name;
        int top, bottom;
    } lines[] = {{"title", 3, 24}, {"description", 40, 58}};
    for (const Line& line : lines) {
        SCOPED_TRACE(line.name);
        EXPECT_EQ(Ink(cap, 0, textEnd, line.top, bx, line.bottom), 0);  // nothing runs under the button
        int right = -1;
        for (int x = textEnd - 1; x > 70 && right < 0; --x)
            if (Ink(cap, 0, x, line.top, x + 1, line.bottom)) right = x;
        ASSERT_GT(right, textEnd - 20);
        // The line ends in dots: a band of ink no more than three pixels high.
        int inkRows = 0;
        for (int y = line.top; y < line.bottom; ++y)
            inkRows += Ink(cap, 0, right - 8, y, right + 1, y + 1) > 0;
        EXPECT_GE(inkRows, 1);
        EXPECT_LE(inkRows, 3);
    }

    auto tip = [&] {
        wchar_t text[512] = {};
        TOOLINFOW tool = {TTTOOLINFOW_V2_SIZE};
        tool.hwnd = owner;
        tool.uId = reinterpret_cast<UINT_PTR>(list);
        tool.lpszText = text;
        SendMessageW(box->GetToolTip(), TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
        return std::wstring(text);
    };
    ASSERT_TRUE(box->GetToolTip());
    Move(OnText(0));
    EXPECT_EQ(tip(), longTitle + L"\r\n" + longDescription);
    Move(OnText(1));
    EXPECT_EQ(tip(), L"");
}

TEST_F(ItemRowDrawingTest, TextsAndIconWhereTheyBelong) {
    std::string_view png = controls::ButtonPictureBytes(controls::ButtonPicture::A);
    ASSERT_FALSE(png.empty());
    box->AddItem(0, false, std::string(png), L"标题 Title", L"第一行\r\n第二行", ButtonKind::Download);
    box->AddItem(0, false, "not an image", L"标题 Title", L"", ButtonKind::Download);
    box->AddItem(0, false, "", L"无按钮", L"", ButtonKind::NoButton);
    // 4 bytes in GBK, 2 UTF-16 units: the text starts 28 pixels from the right edge.
    box->UpdateItem(L"无按钮", 0, L"", L"", L"大小", ButtonKind::NoButton);
    test::Capture cap = Screen();
    const int cw = ClientWidth();

    EXPECT_GT(Count(cap, 0, 10, 7, 58, 55, [](COLORREF c) { return c == kBlue; }),
              500);                            // icon scaled to 48 x 48
    EXPECT_EQ(Ink(cap, 1, 10, 7, 58, 55), 0);  // not an image: no icon
    int top = FirstInkLine(cap, 0);
    EXPECT_GE(top, 5);
    EXPECT_LT(top, 12);
    EXPECT_GT(Ink(cap, 0, 70, 25, 200, 40), 20);  // description, first line
    EXPECT_GT(Ink(cap, 0, 70, 40, 200, 56), 20);  // and after the line break

    EXPECT_GT(Ink(cap, 2, cw - 28, 20, cw - 15, 36), 10);  // the first glyph
    EXPECT_GT(Ink(cap, 2, cw - 14, 20, cw, 36), 10);
    EXPECT_EQ(Ink(cap, 2, cw - 60, 15, cw - 29, 40), 0);
}

// At 150 % every part of the row is where it is at 100 %, half as far again, and
// the pictures fill their scaled places.
TEST_F(ItemRowDrawingTest, AtAnotherScaleTheRowIsScaled) {
    box->SetDpi(144);
    std::string png(controls::ButtonPictureBytes(controls::ButtonPicture::A));
    box->AddItem(0, false, png, L"标题", L"描述", ButtonKind::Download);
    test::Capture cap = Screen();
    ASSERT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 90);
    const int cw = ClientWidth();
    EXPECT_EQ(box->RowAt(0)->buttonRect, (controls::RowRect{cw - 180, 23, 150, 45}));
    // Where a colour runs along a line, from its first pixel to its last.
    auto run = [&](COLORREF colour, int x0, int y0, int dx, int dy, int n) {
        int first = -1, last = -1;
        for (int i = 0; i < n; ++i) {
            if (cap.at(x0 + i * dx, y0 + i * dy) != colour) continue;
            if (first < 0) first = i;
            last = i;
        }
        return std::make_pair(first, last);
    };
    auto across = run(kBlue, 0, 45, 1, 0, cw);  // through icon and button
    EXPECT_NEAR(across.first, 15, 1);           // the icon, from x 10 x 1.5
    EXPECT_NEAR(across.second, cw - 31, 1);     // the button's right edge
    auto down = run(kBlue, cw - 170, 0, 0, 1, 90);
    EXPECT_NEAR(down.first, 23, 1);
    EXPECT_NEAR(down.second, 67, 1);
    EXPECT_EQ(cap.at(100, 89), kGrey);            // the separator on the row's last line
    EXPECT_GT(Ink(cap, 0, 105, 5, 200, 38), 20);  // the title, from x 70 x 1.5

    Move({cw - 100, 45});  // the hit test knows the scaled button
    EXPECT_EQ(ButtonState(0), controls::HotState::Hot);
}

TEST_F(ItemRowDrawingTest, IndexWithoutListItemDrawsNothing) {
    // Two rows, but the list box holds only the first.
    box->AddItem(0, false, "", L"a", L"", ButtonKind::Download);
    box->AddItem(0, false, "", L"b", L"", ButtonKind::Download);
    SendMessageW(list, LB_DELETESTRING, 1, 0);
    Redraw();
    ASSERT_NE(box->RowAt(0)->buttonRect.width, 0);

    HDC dc = GetDC(list);
    RECT second = {0, 60, ClientWidth(), 120};
    FillRect(dc, &second, fixture::RedBrush());
    ReleaseDC(list, dc);
    // Drawn as the list box asks its owner to draw an item.
    for (int index : {1, -1}) {
        DRAWITEMSTRUCT item = {ODT_LISTBOX, 1, UINT(index), ODA_DRAWENTIRE, 0, list, GetDC(list), second, 0};
        SendMessageW(owner, WM_DRAWITEM, 1, reinterpret_cast<LPARAM>(&item));
        ReleaseDC(list, item.hDC);
    }
    test::Capture cap = test::CaptureClient(list);
    EXPECT_EQ(cap.at(ClientWidth() - 70, 90), RGB(255, 0, 0));
    EXPECT_EQ(cap.at(100, 119), RGB(255, 0, 0));
    EXPECT_EQ(box->RowAt(1)->buttonRect, controls::RowRect{});
}

}  // namespace
