#include "controls/item_list_box.h"

#include <utility>

#include "form/guarded.h"
#include "sys/gdi.h"

namespace controls {

namespace {

constexpr int kRowHeight = 60;
constexpr LRESULT kOutside = 0x10000;  // LB_ITEMFROMPOINT sets the high word outside the client area
// The link sits left of the button: 50 x 30 starting 66 pixels before it.
constexpr int kLinkOffset = -66;
constexpr int kLinkWidth = 50;
constexpr int kSecondRectOffset = -17;

int PointX(LPARAM p) {
    return (short)LOWORD(p);
}
int PointY(LPARAM p) {
    return (short)HIWORD(p);
}

void SetState(HotState& state, HotState to, bool& changed) {
    if (state == to) return;
    state = to;
    changed = true;
}

}  // namespace

ItemListBox::ItemListBox() {
    ownerEntry_ = sys::MakeCallbackAdapter(this, 3, 4);
    listEntry_ = sys::MakeCallbackAdapter(this, 4, 4);
}

ItemListBox::~ItemListBox() {
    ownerSubclass_.Unhook();
    listSubclass_.Unhook();
}

ItemRow* ItemListBox::Row(int index) {
    if (index < 0 || index >= (int)rows_.size()) return nullptr;
    return &rows_[index];
}

const ItemRow* ItemListBox::RowAt(int index) const {
    if (index < 0 || index >= (int)rows_.size()) return nullptr;
    return &rows_[index];
}

// The high word of LB_ITEMFROMPOINT tells whether the point is on the returned item,
// not whether it is in the client area, so it calls the space below the last row
// "outside". Inside the client area the nearest item (the low word) is the row
// under the pointer.
LRESULT ItemListBox::ItemFromPoint(LPARAM point) const {
    LRESULT item = SendMessageW(listWindow_, LB_ITEMFROMPOINT, 0, point);
    RECT client = {};
    GetClientRect(listWindow_, &client);
    POINT p = {PointX(point), PointY(point)};
    if (!PtInRect(&client, p)) return kOutside;
    return LOWORD(item);
}

int ItemListBox::RowFromPoint(LPARAM point) const {
    LRESULT item = ItemFromPoint(point);
    if (item < 0 || item >= kOutside || !RowAt((int)item)) return -1;
    return (int)item;
}

int ItemListBox::AnchorIndex() const {
    return (int)SendMessageW(listWindow_, LB_GETANCHORINDEX, 0, 0);
}

RowLook ItemListBox::LookWhenNotHovered(int index) const {
    return index == AnchorIndex() ? RowLook::Selected : RowLook::Normal;
}

LRESULT __stdcall ItemListBox::OwnerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return form::Guarded(0, [&] { return OwnerMessage(window, message, wParam, lParam); });
}

LRESULT __stdcall ItemListBox::ListWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return form::Guarded(0, [&] { return ListMessage(window, message, wParam, lParam); });
}

LRESULT ItemListBox::OwnerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_DRAWITEM) return ownerSubclass_.CallPrevious(window, message, wParam, lParam);
    // Every owner-drawn control of this owner is answered here; only list boxes are drawn.
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item->CtlType == ODT_LISTBOX) {
        int index = (int)item->itemID;
        RowLook look = RowLook::Normal;
        if (item->itemState & ODS_SELECTED) {
            look = RowLook::Selected;
        } else if (index == hoverIndex_) {
            look = RowLook::Hovered;
        }
        DrawRow(item->hwndItem, index, look);
    }
    return 1;
}

LRESULT ItemListBox::ListMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: {
            // Rows paint themselves; only the area below the last row needs white.
            RECT last = {};
            int count = (int)SendMessageW(window, LB_GETCOUNT, 0, 0);
            if (count > 0) SendMessageW(window, LB_GETITEMRECT, count - 1, reinterpret_cast<LPARAM>(&last));
            RECT client = {};
            GetClientRect(window, &client);
            if (last.bottom < client.bottom) {
                sys::FillSolid(reinterpret_cast<HDC>(wParam), {0, last.bottom, client.right, client.bottom},
                               RGB(255, 255, 255));
            }
            return 1;
        }
        case WM_MOUSEMOVE: {
            OnMouseMove(PointX(lParam), PointY(lParam), ItemFromPoint(lParam));
            TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window, 0};
            TrackMouseEvent(&track);
            return 1;
        }
        case WM_LBUTTONDOWN:
            return OnLButtonDown(window, message, wParam, lParam);
        case WM_LBUTTONUP:
            return OnLButtonUp(window, message, wParam, lParam);
        case WM_MOUSELEAVE:
            OnMouseMove(0, 0, kOutside);
            return 1;
        default:
            return listSubclass_.CallPrevious(window, message, wParam, lParam);
    }
}

bool ItemListBox::PointInRect(const RECT& r, int x, int y) {
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

bool ItemListBox::HitArea(int x, int y, int index, int dx, const RowRect& area, int width) const {
    RECT row = {};
    SendMessageW(listWindow_, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row));
    RECT r;
    r.left = area.x + row.left + dx;
    r.top = area.y + row.top;
    r.right = r.left + width;
    r.bottom = r.top + area.height;
    return PointInRect(r, x, y);
}

bool ItemListBox::HitButton(int x, int y, int index) const {
    const ItemRow* row = RowAt(index);
    return row && HitArea(x, y, index, 0, row->buttonRect, row->buttonRect.width);
}

bool ItemListBox::HitLabel(int x, int y, int index) const {
    const ItemRow* row = RowAt(index);
    return row && HitArea(x, y, index, kLinkOffset, row->buttonRect, kLinkWidth);
}

bool ItemListBox::HitSecondRect(int x, int y, int index) const {
    const ItemRow* row = RowAt(index);
    return row && HitArea(x, y, index, kSecondRectOffset, row->secondRect, row->secondRect.width);
}

void ItemListBox::OnMouseMove(int x, int y, LRESULT itemValue) {
    int item = (itemValue >= 0 && itemValue < kOutside && RowAt((int)itemValue)) ? (int)itemValue : -1;
    if (item < 0) {
        if (hoverIndex_ != -1) {
            DrawRow(listWindow_, hoverIndex_, RowLook::Normal);
            hoverIndex_ = -1;
        }
        return;
    }
    ItemRow& row = rows_[item];
    bool changed = false;
    RowLook look = RowLook::Normal;
    // A held-down area keeps its state until the release.
    if (HitButton(x, y, item)) {
        if (row.buttonState == HotState::Normal) SetState(row.buttonState, HotState::Hot, changed);
    } else if (row.buttonState == HotState::Hot) {
        SetState(row.buttonState, HotState::Normal, changed);
    }
    if (HitLabel(x, y, item)) {
        if (row.labelState == HotState::Normal) SetState(row.labelState, HotState::Hot, changed);
    } else if (row.labelState == HotState::Hot) {
        SetState(row.labelState, HotState::Normal, changed);
    }
    if (hoverIndex_ == -1) {
        hoverIndex_ = item;
        look = RowLook::Hovered;
        changed = true;
    }
    int anchor = AnchorIndex();
    if (hoverIndex_ == anchor) hoverIndex_ = -1;  // the selected row never looks hovered
    if (hoverIndex_ != -1 && hoverIndex_ != item) {
        DrawRow(listWindow_, hoverIndex_, RowLook::Normal);
        hoverIndex_ = item;
        look = RowLook::Hovered;
        changed = true;
    }
    if (changed) {
        if (item == anchor) look = RowLook::Selected;
        DrawRow(listWindow_, item, look);
    }
}

LRESULT ItemListBox::OnLButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    int item = RowFromPoint(lParam);
    if (item >= 0) {
        int x = PointX(lParam), y = PointY(lParam);
        ItemRow& row = rows_[item];
        bool changed = false;
        if (HitButton(x, y, item)) {
            if (ButtonAcceptsPress(row.kind) && row.buttonState != HotState::Pressed) {
                SetState(row.buttonState, HotState::Pressed, changed);
                pressedIndex_ = item;
            }
        } else {
            SetState(row.buttonState, HotState::Normal, changed);
        }
        if (HitLabel(x, y, item)) {
            if (LinkAcceptsPress(row.kind) && row.labelState != HotState::Pressed) {
                SetState(row.labelState, HotState::Pressed, changed);
                pressedIndex_ = item;
            }
        } else {
            SetState(row.labelState, HotState::Normal, changed);
        }
        // Drawn with the selection as it was before the list box handles the press.
        if (changed) DrawRow(listWindow_, item, LookWhenNotHovered(item));
    }
    return listSubclass_.CallPrevious(window, message, wParam, lParam);
}

LRESULT ItemListBox::OnLButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (pressedIndex_ < 0) return listSubclass_.CallPrevious(window, message, wParam, lParam);
    // The click belongs to the row and area under the pointer now, not the pressed one.
    int item = RowFromPoint(lParam);
    int x = 0, y = 0;
    if (item >= 0) x = PointX(lParam), y = PointY(lParam);
    // Copies: a handler may replace the handlers or refill the list.
    if (HitButton(x, y, item) && buttonClickHandler_) {
        RowHandler handler = buttonClickHandler_;
        handler(item);
    }
    if (HitLabel(x, y, item) && labelClickHandler_) {
        RowHandler handler = labelClickHandler_;
        handler(item);
    }
    if (ItemRow* pressed = Row(pressedIndex_)) {
        pressed->buttonState = HotState::Normal;
        pressed->labelState = HotState::Normal;
        DrawRow(listWindow_, pressedIndex_, LookWhenNotHovered(pressedIndex_));
    }
    pressedIndex_ = -1;
    return listSubclass_.CallPrevious(window, message, wParam, lParam);
}

void ItemListBox::Attach(HWND owner, HWND list) {
    // Without entry points there is nothing to install; the windows stay as they are.
    if (attached_ || ownerEntry_.empty() || listEntry_.empty()) return;
    ownerWindow_ = owner;
    listWindow_ = list;
    rows_.clear();  // rows of an earlier list window are no rows of this one
    hoverIndex_ = pressedIndex_ = -1;
    SendMessageW(list, LB_SETITEMHEIGHT, 0, kRowHeight);
    ownerSubclass_.Hook(owner, ownerEntry_.as<WNDPROC>());
    listSubclass_.Hook(list, listEntry_.as<WNDPROC>());
    attached_ = true;
}

int ItemListBox::AddItem(int position, bool insert, const std::string& icon, const std::wstring& title,
                         const std::wstring& description, ButtonKind kind) {
    return AddItem(position, insert, std::make_shared<const std::string>(icon), title, description, kind);
}

int ItemListBox::AddItem(int position, bool insert, SharedBytes icon, const std::wstring& title,
                         const std::wstring& description, ButtonKind kind) {
    if (!attached_) return -1;
    if (insert && (position < 0 || position > (int)rows_.size())) return -1;
    ItemRow row;
    row.icon = std::move(icon);
    row.title = title;
    row.description = description;
    row.kind = kind;
    size_t at = insert ? (size_t)position : rows_.size();
    rows_.insert(rows_.begin() + at, std::move(row));
    LRESULT index = SendMessageW(listWindow_, LB_INSERTSTRING, insert ? position : -1, (LPARAM)L"");
    if (index < 0) {  // the list refused it: keep rows and list items in step
        rows_.erase(rows_.begin() + at);
        return -1;
    }
    SendMessageW(listWindow_, LB_SETITEMDATA, index, 0);
    return (int)index;
}

ItemRow ItemListBox::GetItem(int index) const {
    ItemRow copy;
    copy.buttonState = HotState::None;
    copy.labelState = HotState::None;
    copy.kind = ButtonKind(0);
    const ItemRow* row = RowAt(index);
    if (!row) return copy;
    copy.icon = row->icon;
    copy.title = row->title;
    copy.secondText = row->secondText;
    copy.number = row->number;
    copy.description = row->description;
    copy.secondaryText = row->secondaryText;
    copy.kind = row->kind;
    return copy;
}

void ItemListBox::SetSpareHandler(RowHandler handler) {
    if (attached_) spareHandler_ = std::move(handler);
}

void ItemListBox::SetButtonClickHandler(RowHandler handler) {
    if (attached_) buttonClickHandler_ = std::move(handler);
}

void ItemListBox::SetLabelClickHandler(RowHandler handler) {
    if (attached_) labelClickHandler_ = std::move(handler);
}

void ItemListBox::Clear() {
    rows_.clear();
    SendMessageW(listWindow_, LB_RESETCONTENT, 0, 0);
}

void ItemListBox::UpdateItem(const std::wstring& title, int number, const std::wstring& description,
                             const std::wstring& extraText, const std::wstring& secondaryText,
                             ButtonKind kind) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        ItemRow& row = rows_[i];
        if (row.title != title) continue;
        row.number = number;
        row.description = description;
        row.extraText = extraText;
        row.secondaryText = secondaryText;
        row.kind = kind;
        int index = (int)i;
        RowLook look = LookWhenNotHovered(index);
        if (look == RowLook::Normal && index == hoverIndex_) look = RowLook::Hovered;
        DrawRow(listWindow_, index, look);
        return;
    }
}

}  // namespace controls
