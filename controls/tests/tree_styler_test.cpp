/*
 * Drives a real tree view through TreeStyler and checks the painted pixels: the row height and
 * selection bar, the dotted focus mark, the triangles and the icon, and that a styler holds one
 * tree at a time. One host window lives for the whole suite. Each test gets a fresh tree with a
 * collapsed parent, an expanded parent and a selected leaf that claims children it does not have,
 * plus a styler that is not yet attached.
 */
#include "controls/tree_styler.h"

#include <memory>
#include <algorithm>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/gui_driver.h"

using controls::TreeStyler;

namespace {

constexpr COLORREF kBar = RGB(26, 155, 249);
constexpr COLORREF kWhite = RGB(255, 255, 255);

HWND MakeHost() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KqTreeHost";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 20, 20, 300, 500, nullptr,
                           nullptr, wc.hInstance, nullptr);
}

HTREEITEM AddItem(HWND tree, HTREEITEM parent, const wchar_t* text, int children = 0) {
    TVINSERTSTRUCTW ins = {};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_CHILDREN;
    ins.item.pszText = const_cast<wchar_t*>(text);
    ins.item.cChildren = children;
    return TreeView_InsertItem(tree, &ins);
}

// Pixels (relative to the glyph origin) of the two triangles.
using Shape = std::set<std::pair<int, int>>;
// Drawn with base 5 and depth 3: the down triangle's rows are 5, 3 and 1 pixels, each centred
// under the one above, and the right triangle is the same shape turned on its side.
const Shape kDown = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}, {2, 2}};
const Shape kRight = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 1}, {1, 2}, {1, 3}, {2, 2}};

class TreeStylerTest : public testing::Test {
protected:
    // One host for all: taking a top-level window down costs Wine seconds.
    static void SetUpTestSuite() { host = MakeHost(); }
    static void TearDownTestSuite() { DestroyWindow(host); }

    void SetUp() override {
        tree = MakeTree();
        collapsed = AddItem(tree, TVI_ROOT, L"软件");
        AddItem(tree, collapsed, L"child");
        expanded = AddItem(tree, TVI_ROOT, L"系统");
        AddItem(tree, expanded, L"child");
        TreeView_Expand(tree, expanded, TVE_EXPAND);
        leaf = AddItem(tree, TVI_ROOT, L"工具", 1);  // claims children, has none
        TreeView_SelectItem(tree, leaf);
        styler = std::make_unique<TreeStyler>();
    }
    // The styler goes first, so it unhooks from a tree that still exists; resetting it puts back
    // the tree's own window procedure.
    void TearDown() override {
        styler.reset();
        DestroyWindow(tree);
    }
    HWND MakeTree() {
        return CreateWindowExW(0, WC_TREEVIEWW, L"",
                               WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                               1, 1, 200, 452, host, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    test::Capture Painted() {
        // Erases and repaints the whole tree at once, then lets pending messages run before the
        // pixels are read.
        InvalidateRect(tree, nullptr, TRUE);
        UpdateWindow(tree);
        test::Pump(20);
        return test::CaptureClient(tree);
    }
    RECT Line(HTREEITEM item) {
        RECT r = {};
        TreeView_GetItemRect(tree, item, &r, FALSE);
        return r;
    }
    RECT Label(HTREEITEM item) {
        RECT r = {};
        TreeView_GetItemRect(tree, item, &r, TRUE);
        return r;
    }
    // Compares the 16 x 16 glyph box whose right edge is `right` with the shape.
    void ExpectGlyph(const test::Capture& cap, HTREEITEM item, int right, int iconHeight, const Shape& shape,
                     COLORREF background) {
        RECT line = Line(item);
        int box = iconHeight ? iconHeight : 16;
        // With a 16-pixel box in a 32-pixel row, top comes out at line.top + 8.
        int left = right - box, top = line.top + (line.bottom - line.top - box) / 2;
        // Centred as DrawExpandGlyph centres it: with a 16-pixel box a down triangle starts at
        // (left + 5, top + 6) and a right one at (left + 6, top + 5). Shapes are told apart by
        // address, so an empty Shape counts as a right triangle with no pixels on, and the whole
        // box must be background.
        int ox = left + (box - (&shape == &kDown ? 5 : 3)) / 2;
        int oy = top + (box - (&shape == &kDown ? 3 : 5)) / 2;
        ASSERT_GE(ox, 0) << "triangle off the left edge";
        int wrong = 0;
        for (int y = top; y < top + box; ++y) {
            for (int x = std::max(left, 0); x < right; ++x) {
                bool on = shape.count({x - ox, y - oy}) > 0;
                COLORREF want = on ? RGB(0, 0, 0) : background;
                if (cap.at(x, y) != want) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "glyph box at " << left << "," << top;
    }

    static HWND host;
    HWND tree = nullptr;
    HTREEITEM collapsed = nullptr, expanded = nullptr, leaf = nullptr;
    std::unique_ptr<TreeStyler> styler;
};
HWND TreeStylerTest::host = nullptr;

TEST_F(TreeStylerTest, SelectedBarSpansTheWholeRow) {
    ASSERT_TRUE(styler->Attach(tree));
    styler->SetSelectedColors(kWhite, kBar);
    test::Capture cap = Painted();
    RECT line = Line(leaf);
    // 32 is kRowHeight unscaled, so this expects the tree at the design DPI.
    EXPECT_EQ(TreeView_GetItemHeight(tree), 32);
    EXPECT_EQ(line.top - Line(TreeView_GetPrevVisible(tree, leaf)).top, 32);
    RECT label = Label(leaf);
    ASSERT_GT(label.left, 2);  // there is indentation to cover
    // Both ends of the row, the pixel just left of the label, and the row's top and bottom lines
    // must all be on the bar.
    for (int x : {0, 1, (int)label.left - 1, cap.width - 1}) {
        for (int y : {(int)line.top, (int)line.bottom - 1}) {
            EXPECT_EQ(cap.at(x, y), kBar) << x << "," << y;
        }
    }
    // The white label text is drawn on the bar (smoothed: its strokes are near white).
    int white = 0;
    for (int y = label.top; y < label.bottom; ++y) {
        for (int x = label.left; x < label.right; ++x) {
            COLORREF c = cap.at(x, y);
            white += GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200;
        }
    }
    EXPECT_GT(white, 5);
    // Rows not selected keep the tree's background.
    RECT other = Line(collapsed);
    // The tree has no colours of its own, so the styler fills the other rows with the system
    // window colour.
    EXPECT_EQ(cap.at(0, other.top), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(cap.at(cap.width - 1, other.top), GetSysColor(COLOR_WINDOW));
}

TEST_F(TreeStylerTest, SelectedRowHasTheFocusMarkWhileTheTreeHasTheKeyboard) {
    ASSERT_TRUE(styler->Attach(tree));
    styler->SetSelectedColors(kWhite, kBar);
    RECT line = Line(leaf);
    auto dotted = [&](const test::Capture& cap) {  // the frame's top line, every other pixel
        int n = 0;
        for (int x = 0; x < cap.width; ++x) n += cap.at(x, line.top) != kBar;
        return n;
    };
    SetForegroundWindow(host);
    test::Pump(50);
    Painted();
    SetFocus(tree);  // the tree repaints itself
    UpdateWindow(tree);
    test::Capture cap = test::CaptureClient(tree);
    // The mark is drawn in the selected text colour on the row's top line, so a dotted line covers
    // more than a third of the width but not all of it.
    EXPECT_GT(dotted(cap), cap.width / 3);
    EXPECT_LT(dotted(cap), cap.width);
    // Losing the keyboard sends the tree WM_KILLFOCUS, which the styler answers by invalidating
    // it, so UpdateWindow repaints without the mark.
    SetFocus(host);
    UpdateWindow(tree);
    EXPECT_EQ(dotted(test::CaptureClient(tree)), 0);
}

TEST_F(TreeStylerTest, TrianglesShowWhetherAParentIsOpen) {
    ASSERT_TRUE(styler->Attach(tree));
    styler->SetSelectedColors(kWhite, kBar);
    COLORREF window = GetSysColor(COLOR_WINDOW);
    test::Capture cap = Painted();
    // Without image list the box's right edge is 6 pixels left of the label.
    ExpectGlyph(cap, collapsed, Label(collapsed).left - 6, 0, kRight, window);
    ExpectGlyph(cap, expanded, Label(expanded).left - 6, 0, kDown, window);
    // The leaf has no child, so its box stays empty, on the bar because the leaf is selected.
    ExpectGlyph(cap, leaf, Label(leaf).left - 6, 0, Shape{}, kBar);

    // The tree still expands by itself; the next paint shows it.
    TreeView_Expand(tree, collapsed, TVE_EXPAND);
    cap = Painted();
    // The styler reads TVIS_EXPANDED at each paint, so the parent that was just opened now shows
    // the down triangle.
    ExpectGlyph(cap, collapsed, Label(collapsed).left - 6, 0, kDown, window);
}

TEST_F(TreeStylerTest, IconSitsBetweenTriangleAndLabel) {
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
    HDC screen = GetDC(nullptr);
    HBITMAP red = CreateCompatibleBitmap(screen, 16, 16);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, red);
    RECT all = {0, 0, 16, 16};
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, brush);
    SelectObject(dc, old);
    ImageList_Add(images, red, nullptr);
    TreeView_SetImageList(tree, images, TVSIL_NORMAL);

    ASSERT_TRUE(styler->Attach(tree));
    test::Capture cap = Painted();
    RECT label = Label(collapsed), line = Line(collapsed);
    int iconTop = line.top + (line.bottom - line.top - 16) / 2;
    // The icon ends one gap (3 pixels) left of the label: its top-left corner is at label.left -
    // 19 and its bottom-right corner at label.left - 4, while label.left - 3 is the gap.
    EXPECT_EQ(cap.at(label.left - 3 - 16, iconTop), RGB(255, 0, 0));
    EXPECT_EQ(cap.at(label.left - 4, iconTop + 15), RGB(255, 0, 0));
    EXPECT_NE(cap.at(label.left - 3, iconTop), RGB(255, 0, 0));
    // With an image list, the glyph box is as large as the icon, 16 pixels, and ends another gap
    // to the left of the icon.
    ExpectGlyph(cap, collapsed, label.left - 3 - 16 - 3, 16, kRight, GetSysColor(COLOR_WINDOW));

    TreeView_SetImageList(tree, nullptr, TVSIL_NORMAL);
    ImageList_Destroy(images);
    DeleteObject(brush);
    DeleteDC(dc);
    DeleteObject(red);
    ReleaseDC(nullptr, screen);
}

TEST_F(TreeStylerTest, AttachesToOneTreeAtATime) {
    EXPECT_FALSE(styler->Attach(nullptr));
    ASSERT_TRUE(styler->Attach(tree));
    styler->SetSelectedColors(kWhite, kBar);

    HWND second = MakeTree();
    LONG_PTR secondOwn = GetWindowLongPtrW(second, GWLP_WNDPROC);
    // Refused while the first tree still exists, even for that same tree. The selected colour is
    // still kBar, so Attach did not reread the colours, and second keeps its own window procedure.
    EXPECT_FALSE(styler->Attach(second));
    EXPECT_FALSE(styler->Attach(tree));
    EXPECT_EQ(styler->selectedBackground(), kBar);
    EXPECT_EQ(GetWindowLongPtrW(second, GWLP_WNDPROC), secondOwn);

    // Once the first tree is gone another can be styled; destruction unhooks it.
    DestroyWindow(tree);
    tree = MakeTree();
    // IsWindow on the destroyed tree now fails, so Attach accepts second and hooks its window
    // procedure.
    EXPECT_TRUE(styler->Attach(second));
    EXPECT_NE(GetWindowLongPtrW(second, GWLP_WNDPROC), secondOwn);
    styler.reset();
    EXPECT_EQ(GetWindowLongPtrW(second, GWLP_WNDPROC), secondOwn);
    DestroyWindow(second);
}

}  // namespace
