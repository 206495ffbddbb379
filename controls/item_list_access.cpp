// The item list as screen readers see it: a list whose rows are named by their
// titles and described by their descriptions, each with its download button as a
// push button named "下载 <title>" whose default action presses it. Windows' own
// object of the list box knows no rows here: its items carry no text.
#include <oleacc.h>

#include <memory>

#include "controls/item_list_box.h"
#include "form/accessible.h"

namespace controls {

namespace {

using Self = std::shared_ptr<ItemListBox*>;

// The lines of a description as one line.
std::wstring OneLine(const std::wstring& text) {
    // Splits the text at each CRLF, drops empty pieces and joins the rest with single spaces. For
    // example, "a\r\n\r\nb\r\n" becomes "a b".
    std::wstring line;
    for (size_t start = 0;;) {
        size_t end = text.find(L"\r\n", start);
        std::wstring part = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!part.empty()) line += (line.empty() ? L"" : L" ") + part;
        if (end == std::wstring::npos) return line;
        start = end + 2;
    }
}

// LB_GETITEMRECT gives the row in list-client coordinates. Mapping the rectangle's two corners
// turns it into screen coordinates.
RECT RowOnScreen(HWND list, int index) {
    RECT r = {};
    SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A row as it was when the object was made: gone when the list no longer shows it.
class RowPart : public form::AccessibleNode {
public:
    RowPart(Self self, HWND list, int index, std::wstring title)
        : self_(std::move(self)), list_(list), index_(index), title_(std::move(title)) {}
    bool Alive() const override { return Row() != nullptr; }

protected:
    // Finds the live row only if four things hold: the shared slot still holds a box, that box
    // still owns the same list window, the window still exists, and the row at this index has the
    // title captured at creation. If the list is refilled with a different item at this index, the
    // node counts as gone and does not describe that item.
    const ItemRow* Row() const {
        ItemListBox* box = *self_;
        if (!box || box->GetListWindow() != list_ || !IsWindow(list_)) return nullptr;
        const ItemRow* row = box->RowAt(index_);
        return row && row->title == title_ ? row : nullptr;
    }
    // Does no null check, so call it only after Row() has returned a row.
    ItemListBox& Box() const { return **self_; }

    Self self_;
    HWND list_;
    int index_;
    std::wstring title_;
};

class RowButtonNode : public RowPart {
public:
    using RowPart::RowPart;
    long Role() const override { return ROLE_SYSTEM_PUSHBUTTON; }
    std::wstring Name() const override { return L"下载 " + title_; }
    // A gone row reports unavailable. Otherwise the button is unavailable when its kind accepts no
    // press, and it is hot-tracked or pressed following the row's buttonState.
    long State() const override {
        const ItemRow* row = Row();
        if (!row) return STATE_SYSTEM_UNAVAILABLE;
        long state = 0;
        if (!ButtonAcceptsPress(row->kind)) state |= STATE_SYSTEM_UNAVAILABLE;
        if (row->buttonState == HotState::Hot) state |= STATE_SYSTEM_HOTTRACKED;
        if (row->buttonState == HotState::Pressed) state |= STATE_SYSTEM_PRESSED;
        return state;
    }
    std::wstring DefaultAction() const override {
        const ItemRow* row = Row();
        return row && ButtonAcceptsPress(row->kind) ? L"下载" : L"";
    }
    // The press goes through the box by index, and it succeeds only when the row is still the
    // captured one.
    bool DoDefaultAction() override { return Row() && Box().PressRowButton(index_); }
    // buttonRect is relative to the row's top-left corner. For a row whose screen rect starts at
    // (100,200) and a button at x=300, y=8 with size 60×24, the result is (400,208)-(460,232).
    bool Location(RECT& screen) const override {
        const ItemRow* row = Row();
        if (!row) return false;
        RECT r = RowOnScreen(list_, index_);
        const RowRect& b = row->buttonRect;
        screen = {r.left + b.x, r.top + b.y, r.left + b.x + b.width, r.top + b.y + b.height};
        return true;
    }
};

class RowNode : public RowPart {
public:
    using RowPart::RowPart;
    long Role() const override { return ROLE_SYSTEM_LISTITEM; }
    std::wstring Name() const override { return title_; }
    std::wstring Description() const override {
        const ItemRow* row = Row();
        if (!row) return {};
        std::wstring description = OneLine(row->description);
        if (row->state.empty()) return description;
        // The state comes first and is joined to the description by a full-width comma. If either
        // part is empty, only the other is returned.
        return description.empty() ? row->state : row->state + L"，" + description;
    }
    long State() const override {
        // Selectable and focusable are reported even for a gone row. Such a row only adds
        // unavailable.
        long state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
        if (!Row()) return state | STATE_SYSTEM_UNAVAILABLE;
        if (SendMessageW(list_, LB_GETCURSEL, 0, 0) == index_) state |= STATE_SYSTEM_SELECTED;
        if (GetFocus() == list_ && SendMessageW(list_, LB_GETCARETINDEX, 0, 0) == index_)
            state |= STATE_SYSTEM_FOCUSED;
        if (Box().hoverIndex() == index_) state |= STATE_SYSTEM_HOTTRACKED;
        RECT row = RowOnScreen(list_, index_), client;
        GetClientRect(list_, &client);
        MapWindowPoints(list_, nullptr, reinterpret_cast<POINT*>(&client), 2);
        RECT shown;
        // A row scrolled out of the visible client area has no intersection with it, so it is
        // marked offscreen.
        if (!IntersectRect(&shown, &row, &client)) state |= STATE_SYSTEM_OFFSCREEN;
        return state;
    }
    bool Location(RECT& screen) const override {
        if (!Row()) return false;
        screen = RowOnScreen(list_, index_);
        return true;
    }
    // The row's button, when its kind draws one.
    int ChildCount() const override {
        const ItemRow* row = Row();
        return row && row->kind != ButtonKind::NoButton ? 1 : 0;
    }
    // The button node is built from the same slot, index and title, so it is alive exactly when
    // its row is.
    std::unique_ptr<form::AccessibleNode> Child(int index) const override {
        if (index != 0 || ChildCount() == 0) return nullptr;
        return std::make_unique<RowButtonNode>(self_, list_, index_, title_);
    }
    // Returns 0 when the point lies in the button's screen rectangle and -1 otherwise, including
    // when the row has no button.
    int ChildAt(POINT screen) const override {
        RECT button;
        std::unique_ptr<form::AccessibleNode> child = Child(0);
        return child && child->Location(button) && PtInRect(&button, screen) ? 0 : -1;
    }
};

class ListNode : public form::AccessibleNode {
public:
    ListNode(Self self, HWND list) : self_(std::move(self)), list_(list) {}
    bool Alive() const override { return *self_ && (*self_)->GetListWindow() == list_ && IsWindow(list_); }
    long Role() const override { return ROLE_SYSTEM_LIST; }
    long State() const override { return form::WindowState(list_); }
    // Counts up from index 0 until RowAt returns null, so the count stops at the first missing
    // row.
    int ChildCount() const override {
        int n = 0;
        while ((*self_)->RowAt(n)) ++n;
        return n;
    }
    std::unique_ptr<form::AccessibleNode> Child(int index) const override {
        const ItemRow* row = (*self_)->RowAt(index);
        return row ? std::make_unique<RowNode>(self_, list_, index, row->title) : nullptr;
    }
    // Reports a child only while the list has keyboard focus. The caret index is checked against
    // RowAt, so an empty list gives -1.
    int FocusedChild() const override {
        if (GetFocus() != list_) return -1;
        int caret = (int)SendMessageW(list_, LB_GETCARETINDEX, 0, 0);
        return (*self_)->RowAt(caret) ? caret : -1;
    }
    int SelectedChild() const override {
        int selected = (int)SendMessageW(list_, LB_GETCURSEL, 0, 0);
        return (*self_)->RowAt(selected) ? selected : -1;
    }
    // LB_ITEMFROMPOINT returns the nearest item even for a point below the last row. Testing
    // against that row's own rectangle rejects such points.
    int ChildAt(POINT screen) const override {
        POINT p = screen;
        ScreenToClient(list_, &p);
        RECT client;
        GetClientRect(list_, &client);
        if (!PtInRect(&client, p)) return -1;
        int item = LOWORD(SendMessageW(list_, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y)));
        RECT row = RowOnScreen(list_, item);
        return (*self_)->RowAt(item) && PtInRect(&row, screen) ? item : -1;
    }

private:
    Self self_;
    HWND list_;
};

}  // namespace

// Each WM_GETOBJECT request gets a fresh ListNode. It holds the box's shared slot and its current
// list window, so a box or window that later goes away makes the node report itself not alive.
LRESULT ItemListBox::AnswerGetObject(WPARAM wParam, LPARAM lParam) {
    return form::AnswerGetObject(listWindow_, wParam, lParam, std::make_unique<ListNode>(self_, listWindow_));
}

}  // namespace controls
