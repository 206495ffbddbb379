// Gives a tree view the program's flat look: 32-pixel rows, a full-width bar behind
// the selected item, small triangles for items with children, no lines. Only the
// painting is replaced; the tree's own behaviour stays with the tree. Sizes are for
// 96 DPI, scaled to the tree's.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "form/subclass.h"

namespace controls {

class TreeStyler final : public form::SubclassOf<TreeStyler> {
public:
    TreeStyler() = default;

    // Answers false, changing nothing, while an earlier tree still exists or when
    // tree is not a window. Takes the colours from the tree and the system.
    bool Attach(HWND tree);
    void SetSelectedColors(COLORREF text, COLORREF background);
    // The tree's DPI changed (Attach takes it from the tree's window).
    void SetDpi(int dpi);

    COLORREF selectedBackground() const { return selectedBackground_; }

private:
    enum Direction { kExpanded = 0, kCollapsed = 1 };

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT Paint(HWND window);
    void DrawItem(HDC dc, HTREEITEM item);
    // The triangle's longest side is base pixels (5 at 96 DPI; odd), the others
    // shorter by two per line.
    static void DrawExpandGlyph(HDC dc, const RECT& r, int direction, int base = 5);

    HWND tree_ = nullptr;
    COLORREF clientBackground_ = 0;
    COLORREF normalBackground_ = 0;
    COLORREF normalText_ = 0;
    COLORREF selectedBackground_ = 0;
    COLORREF selectedText_ = 0;
    COLORREF glyphColor_ = 0;
    HIMAGELIST imageList_ = nullptr;
    int iconWidth_ = 0;
    int iconHeight_ = 0;
    HTREEITEM selected_ = nullptr;
    int dpi_ = 96;
};

}  // namespace controls
