// Turns an owner-drawn list box of a form into the item list: 60-pixel rows with icon,
// texts and a picture button, hover and press feedback. A click on a row's button or
// link is raised to the form (form::Raise) as a RowClick or RowLinkClick with the row
// and its title, for the handler bound to the list's name. The rows are drawn when the
// form hands the list its WM_DRAWITEM back (form::Reflected). From
// the keyboard: the arrow and paging keys move the focus mark, Enter or Space
// presses the row's button, typed letters find a row by its title. Sizes are for
// 96 DPI and drawn scaled to the list's. Screen readers find each row by its title
// and its button as a button (item_list_access.cpp).
#pragma once
#include <windows.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "controls/item_row.h"
#include "controls/type_ahead.h"
#include "form/subclass.h"

namespace controls {

class ItemListBox final : public form::SubclassOf<ItemListBox> {
public:
    ItemListBox() = default;
    ~ItemListBox() override;

    void ResetAttached() { attached_ = false; }

    // Takes the list's messages once; later calls do nothing. The tooltip belongs to owner.
    void Attach(HWND owner, HWND list);
    // Appends (insert false) or inserts at position; answers the list index or -1.
    int AddItem(int position, bool insert, sys::SharedBytes icon, const std::wstring& title,
                const std::wstring& description, ButtonKind kind);
    int AddItem(int position, bool insert, const std::string& icon, const std::wstring& title,
                const std::wstring& description, ButtonKind kind);
    // The item's installed state, shown after the row's title and told to screen
    // readers before its description; an update is drawn so that it stands out.
    void SetItemState(int index, const std::wstring& state, bool updatable);
    // A copy of the row's texts, number and kind (states and rectangles zero);
    // an empty row when there is none.
    ItemRow GetItem(int index) const;
    void Clear();
    // Room in the list box for that many rows more, so that a long list fills at once.
    void Reserve(int rows);
    HWND GetListWindow() const { return listWindow_; }
    // Changes the first row titled title and redraws it.
    void UpdateItem(const std::wstring& title, int number, const std::wstring& description,
                    const std::wstring& extraText, const std::wstring& secondaryText, ButtonKind kind);
    // Gives the first row titled title another picture; drawn when its place is next painted.
    void SetPicture(const std::wstring& title, sys::SharedBytes icon);

    // Font family of the row texts; an installed one stands in when it is missing.
    void SetFontName(const std::wstring& family);
    // The list's DPI changed (Attach takes it from the list's window): rows are
    // measured and drawn again at it.
    void SetDpi(int dpi);
    // Presses the row's button as a click does, when its kind takes presses; false
    // when it does not (or the owner took no report).
    bool PressRowButton(int index);

    // The row itself, states and rectangles included; null when there is none.
    const ItemRow* RowAt(int index) const;
    // Shows the whole title and description of a row whose texts end in "…".
    HWND GetToolTip() const { return toolTip_; }
    // The row under the pointer, drawn hovered; -1 for none.
    int hoverIndex() const { return hoverIndex_; }

private:
    // focusMark: the dotted frame of the row that has the keyboard.
    void DrawRow(HWND list, int index, RowLook look, bool focusMark);
    bool HitButton(int x, int y, int index) const;
    bool HitLabel(int x, int y, int index) const;
    static bool PointInRect(const RECT& r, int x, int y);  // inclusive on all edges
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // A row as the form hands back the list's WM_DRAWITEM.
    LRESULT DrawItem(const DRAWITEMSTRUCT& item);
    LRESULT OnLButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // item: the nearest row to the pointer; 0x10000 and above, or no such row, is outside.
    void OnMouseMove(int x, int y, LRESULT item);
    LRESULT OnLButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    ItemRow* Row(int index);
    LRESULT ItemFromPoint(LPARAM point) const;  // as LB_ITEMFROMPOINT
    int RowFromPoint(LPARAM point) const;       // -1 when outside the rows
    int AnchorIndex() const;
    RowLook LookWhenNotHovered(int index) const;
    bool HitArea(int x, int y, int index, int dx, const RowRect& area, int width) const;
    bool HasFocusMark(int index) const;
    void Draw(int index, RowLook look);  // with the focus mark where the keyboard is
    int CoolOtherRows(int item);
    void ShowToolTipFor(int index);
    LRESULT OnKeyDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnChar(wchar_t typed);
    int Scaled(int designed) const;
    // The row under the pointer again, after the rows moved under it (a scroll).
    void HoverWherePointerIs();
    LRESULT AnswerGetObject(WPARAM wParam, LPARAM lParam);  // item_list_access.cpp
    // Raises a click on a row's part to the form; true when a handler took it.
    template <typename Event>
    bool Report(int index);

    int pressedIndex_ = -1;
    // Rows never move once added: a long list grows without copying those it holds,
    // and gives its memory back when cleared.
    std::deque<ItemRow> rows_;
    HWND ownerWindow_ = nullptr;
    HWND listWindow_ = nullptr;
    bool attached_ = false;
    int hoverIndex_ = -1;
    std::wstring fontName_;
    HWND toolTip_ = nullptr;
    int toolTipRow_ = -1;
    TypeAhead typeAhead_;
    int dpi_ = 96;
    // What the objects handed to screen readers hold: this list while it lives.
    std::shared_ptr<ItemListBox*> self_ = std::make_shared<ItemListBox*>(this);
};

}  // namespace controls
