#include "controls/tree_styler.h"

#include <algorithm>
#include <utility>

#include "form/dpi.h"
#include "sys/gdi.h"

namespace controls {

namespace {

constexpr int kRowHeight = 32;
constexpr int kGap = 3;        // between glyph, icon and label
constexpr int kGlyphBox = 16;  // glyph box without image list
constexpr int kTextMax = 256;
constexpr int kGlyphBase = 5;

// A tree without colours of its own answers -1; it then gets the system's.
COLORREF OrSystem(COLORREF c, int systemIndex) {
    return c == CLR_NONE ? GetSysColor(systemIndex) : c;
}

// Leaves the DC's background colour at colour, so opaque text drawn later on the
// filled area blends in.
void Fill(HDC dc, const RECT& r, COLORREF colour) {
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, L"", 0, nullptr);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

}  // namespace

bool TreeStyler::Attach(HWND tree) {
    if ((tree_ && IsWindow(tree_)) || !Install(tree)) return false;
    tree_ = tree;

    clientBackground_ = OrSystem((COLORREF)SendMessageW(tree, TVM_GETBKCOLOR, 0, 0), COLOR_WINDOW);
    normalBackground_ = clientBackground_;
    normalText_ = OrSystem((COLORREF)SendMessageW(tree, TVM_GETTEXTCOLOR, 0, 0), COLOR_WINDOWTEXT);
    glyphColor_ = normalText_;
    selectedBackground_ = GetSysColor(COLOR_HIGHLIGHT);
    selectedText_ = GetSysColor(COLOR_HIGHLIGHTTEXT);
    SetDpi(form::DpiOf(tree));
    return true;
}

void TreeStyler::SetDpi(int dpi) {
    dpi_ = dpi;
    if (!tree_) return;
    SendMessageW(tree_, TVM_SETITEMHEIGHT, form::Scale(kRowHeight, dpi_), 0);
    InvalidateRect(tree_, nullptr, TRUE);
}

void TreeStyler::SetSelectedColors(COLORREF text, COLORREF background) {
    selectedText_ = text;
    selectedBackground_ = background;
    if (tree_) InvalidateRect(tree_, nullptr, TRUE);
}

LRESULT TreeStyler::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) return Paint(window);
    // The focus mark comes and goes with the keyboard.
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS || message == WM_UPDATEUISTATE)
        InvalidateRect(window, nullptr, FALSE);
    return Pass(window, message, wParam, lParam);
}

// The whole client area every time, into one bitmap copied in one go.
LRESULT TreeStyler::Paint(HWND window) {
    selected_ = TreeView_GetSelection(window);
    imageList_ = TreeView_GetImageList(window, TVSIL_NORMAL);
    iconWidth_ = iconHeight_ = 0;
    if (imageList_) ImageList_GetIconSize(imageList_, &iconWidth_, &iconHeight_);

    PAINTSTRUCT ps;
    HDC paintDc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    int cw = client.right - client.left, ch = client.bottom - client.top;

    {
        sys::OffScreenBuffer buffer(cw, ch);
        HDC dc = buffer.dc();
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
        sys::SelectInScope withFont(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
        sys::GdiObject pen(CreatePen(PS_SOLID, 1, glyphColor_));
        sys::SelectInScope withPen(dc, pen.get());

        Fill(dc, client, clientBackground_);
        for (HTREEITEM item = TreeView_GetFirstVisible(window); item;
             item = TreeView_GetNextVisible(window, item)) {
            DrawItem(dc, item);
        }
        buffer.CopyTo(paintDc, 0, 0);
    }
    EndPaint(window, &ps);
    return 0;
}

void TreeStyler::DrawItem(HDC dc, HTREEITEM item) {
    RECT line = {}, text = {};
    TreeView_GetItemRect(tree_, item, &line, FALSE);
    TreeView_GetItemRect(tree_, item, &text, TRUE);
    int lineHeight = line.bottom - line.top;

    int gap = form::Scale(kGap, dpi_), glyphBox = form::Scale(kGlyphBox, dpi_);
    RECT icon;
    icon.right = text.left - gap;
    icon.left = icon.right - iconWidth_;
    icon.top = line.top + (lineHeight - iconHeight_) / 2;
    icon.bottom = icon.top + iconHeight_;

    RECT glyph;
    glyph.right = icon.left - gap;
    if (iconWidth_ >= 1 && iconHeight_ >= 1) {
        glyph.left = glyph.right - iconWidth_;
        glyph.top = icon.top;
        glyph.bottom = icon.bottom;
    } else {
        glyph.left = glyph.right - glyphBox;
        glyph.top = line.top + (lineHeight - glyphBox) / 2;
        glyph.bottom = glyph.top + glyphBox;
    }

    wchar_t label[kTextMax] = {};
    TVITEMW tv = {};
    tv.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_STATE;
    tv.hItem = item;
    tv.stateMask = TVIS_EXPANDED;
    tv.pszText = label;
    tv.cchTextMax = kTextMax - 1;
    TreeView_GetItem(tree_, &tv);

    bool isSelected = item == selected_;
    Fill(dc, line, isSelected ? selectedBackground_ : normalBackground_);
    SetTextColor(dc, isSelected ? selectedText_ : normalText_);

    if (imageList_ && tv.iImage != -1) {
        ImageList_DrawEx(imageList_, tv.iImage, dc, icon.left, icon.top, iconWidth_, iconHeight_, CLR_NONE,
                         CLR_NONE, ILD_NORMAL);
    }
    // Having a child now decides, not the item's children count.
    if (TreeView_GetChild(tree_, item)) {
        DrawExpandGlyph(dc, glyph, (tv.state & TVIS_EXPANDED) ? kExpanded : kCollapsed,
                        form::Scale(kGlyphBase, dpi_) | 1);
    }
    DrawTextW(dc, label, -1, &text, DT_SINGLELINE | DT_VCENTER);
    // The keyboard's place, unless the window hides focus cues: dotted in the text's
    // colour, which shows on the bar (an inverted frame barely does on blue).
    if (isSelected && GetFocus() == tree_ && !(SendMessageW(tree_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS))
        sys::DottedFrame(dc, line, selectedText_, std::max(1, dpi_ / form::kDesignDpi));
}

// With the pen selected by Paint; LineTo leaves each line's end point out.
void TreeStyler::DrawExpandGlyph(HDC dc, const RECT& r, int direction, int base) {
    int w = r.right - r.left, h = r.bottom - r.top, depth = (base + 1) / 2;
    if (direction == kExpanded) {  // rows of base, base - 2, ... 1 pixels
        int x = r.left + (w - base) / 2, y = r.top + (h - depth) / 2;
        for (int i = 0; i < depth; ++i) Line(dc, x + i, y + i, x + base - i, y + i);
    } else if (direction == kCollapsed) {  // columns likewise
        int x = r.left + (w - depth) / 2, y = r.top + (h - base) / 2;
        for (int i = 0; i < depth; ++i) Line(dc, x + i, y + i, x + i, y + base - i);
    }
}

}  // namespace controls
