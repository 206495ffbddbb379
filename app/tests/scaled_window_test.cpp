// The main window at the display scale of the run: tests/scaled-run.sh sets the
// prefix's LogPixels to each value in turn and runs this program with it in
// KQ_EXPECTED_DPI. Everything is laid out at the design's size times the scale.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/main_window_controls.h"
#include "app/tests/catalog_window.h"
#include "tests/support/gui_driver.h"
#include "tests/support/test_support.h"

namespace app {
namespace {

// Reads the DPI the run was started for from KQ_EXPECTED_DPI; when the variable is unset or empty
// it falls back to 96, the unscaled display, so the program still runs outside the scaling script.
int ExpectedDpi() {
    std::wstring dpi = test::Env(L"KQ_EXPECTED_DPI");
    return dpi.empty() ? 96 : _wtoi(dpi.c_str());
}

// MulDiv multiplies and then divides with rounding, so at 144 DPI the designed width 810 becomes
// 810 × 144 / 96 = 1215, and at 120 DPI the height 540 becomes 675.
int Scaled(int designed) {
    return MulDiv(designed, ExpectedDpi(), 96);
}

// Where the control lies in its parent's client area.
RECT Placed(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    // A null source window means the window rect is in screen coordinates; treating the RECT as
    // two POINTs converts left/top and right/bottom together into the parent's client coordinates.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

SIZE TextSize(HWND control, const std::wstring& text) {
    HDC dc = GetDC(control);
    // The measurement needs the control's own font, because a fresh DC starts with a default font;
    // the previous object is put back before the DC is released.
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageW(control, WM_GETFONT, 0, 0));
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    // The height is the font's full line height from the text metrics, not the extent's cy, so the
    // check covers ascenders and descenders for every string alike.
    size.cy = metrics.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

class ScaledWindowTest : public test::CatalogWindowTest {
protected:
    // Both catalog items fall under the first type, so one list holds two rows; uiMode picks the
    // single-list or multi-task layout.
    void OpenCatalog(int uiMode) {
        Open(
            L"[Config]\r\nstate=1\r\n[Type]\r\n1=甲类\r\n2=乙类\r\n[Windows 10 专业版 "
            L"演示镜像]\r\nType=甲类\r\n"
            L"SoftUrl={SERVER}/gen/10\r\nFile=a.bin\r\nTime=2026-12-01\r\nBit=40MB\r\ndescribe=演示\r\n"
            L"[第二项]\r\nType=甲类\r\nSoftUrl={SERVER}/gen/10\r\nFile=b.bin\r\n",
            uiMode);
    }
};

TEST_F(ScaledWindowTest, TheWindowIsDrawnForTheDisplayScale) {
    OpenCatalog(1);
    EXPECT_EQ(Form().Dpi(), ExpectedDpi()) << "the window's DPI is not the display's";
}

TEST_F(ScaledWindowTest, EveryControlScalesAndItsTextFits) {
    for (int uiMode : {1, 2}) {
        SCOPED_TRACE(uiMode);
        OpenCatalog(uiMode);
        RECT client;
        GetClientRect(Form().Handle(), &client);
        // The 2-pixel tolerance allows for each edge being rounded on its own when it is scaled.
        EXPECT_NEAR(client.right, Scaled(810), 2);
        EXPECT_NEAR(client.bottom, Scaled(540), 2);

        for (const form::ControlSpec& c : MainWindowControls()) {
            SCOPED_TRACE(c.name);
            HWND w = Form().Get(c.name);
            // Form().Bounds gives the designed rectangle, and every edge is compared with its
            // scaled value.
            RECT designed = Form().Bounds(c.name), placed = Placed(w);
            EXPECT_NEAR(placed.left, Scaled(designed.left), 2);
            EXPECT_NEAR(placed.top, Scaled(designed.top), 2);
            EXPECT_NEAR(placed.right, Scaled(designed.right), 2);
            EXPECT_NEAR(placed.bottom, Scaled(designed.bottom), 2);

            // Text the control draws itself, in its own font, fits inside it; a check
            // box's text beside its box.
            bool drawsText = c.kind == form::Kind::TransparentLabel || c.kind == form::Kind::CheckBox ||
                             std::wstring(c.name) == kCancelButton;
            std::wstring text = test::WindowText(w);
            // Controls drawn by Windows, and controls with no text, are not measured.
            if (!drawsText || text.empty()) continue;
            SIZE size = TextSize(w, text);
            int room = placed.right - placed.left;
            if (c.kind == form::Kind::CheckBox) {  // the box Windows draws at the display's scale
                // The check box glyph takes width from the room left for the text, and the control
                // must be at least as tall as the glyph.
                room -= GetSystemMetrics(SM_CXMENUCHECK);
                size.cy = std::max<LONG>(size.cy, GetSystemMetrics(SM_CYMENUCHECK));
            }
            EXPECT_LE(size.cx, room) << text;
            EXPECT_LE(size.cy, placed.bottom - placed.top) << text;
        }

        // The headings of the multi-task list fit their columns.
        HWND header = (HWND)SendMessageW(Form().Get(kItemListView), LVM_GETHEADER, 0, 0);
        for (int i = 0; i < Header_GetItemCount(header); ++i) {
            // Each heading is read into a 64-character buffer, and its width in the header's font
            // is compared with that column's rectangle.
            wchar_t heading[64] = {};
            HDITEMW item = {HDI_TEXT};
            item.pszText = heading;
            item.cchTextMax = 64;
            Header_GetItem(header, i, &item);
            RECT r;
            Header_GetItemRect(header, i, &r);
            EXPECT_LE(TextSize(header, heading).cx, r.right - r.left) << heading;
        }
        // Each mode tears its window down before the next OpenCatalog opens a fresh one.
        TearDown();
    }
}

TEST_F(ScaledWindowTest, RowsAndPicturesScale) {
    OpenCatalog(1);
    // At 120 DPI the designed row height of 60 must read back as exactly 75, and the tree's 32 as
    // 40.
    EXPECT_EQ(SendMessageW(Form().Get(kItemListBox), LB_GETITEMHEIGHT, 0, 0), Scaled(60));
    EXPECT_EQ(SendMessageW(Form().Get(kCategoryTree), TVM_GETITEMHEIGHT, 0, 0), Scaled(32));
    const controls::ItemRow* row = State().itemListBox.RowAt(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->buttonRect.width, Scaled(100));
    EXPECT_EQ(row->buttonRect.height, Scaled(30));
    TearDown();

    OpenCatalog(2);
    HWND list = Form().Get(kItemListView);
    int cx = 0, cy = 0;
    ImageList_GetIconSize((HIMAGELIST)SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0), &cx, &cy);
    EXPECT_EQ(cx, Scaled(32));
    EXPECT_EQ(cy, Scaled(32));
    // LVM_GETITEMRECT reads from the left member which rectangle is wanted, so left is set to
    // LVIR_BOUNDS to get the whole row.
    RECT first = {LVIR_BOUNDS};
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
    EXPECT_GE(first.bottom - first.top, Scaled(32));
    // A row is at least as tall as its scaled icon and at most 4 scaled pixels taller.
    EXPECT_LE(first.bottom - first.top, Scaled(32) + Scaled(4));
    EXPECT_NEAR((int)SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), Scaled(160), 1);
}

}  // namespace
}  // namespace app
