#include "controls/item_list_box.h"

#include <commctrl.h>
#include <oleacc.h>

#include <utility>

#include "form/accessible.h"
#include "form/dpi.h"
#include "form/form.h"
#include "sys/gdi.h"

namespace controls {

namespace {

constexpr int kRowHeight = 60;
constexpr LRESULT kOutside = 0x10000;  // LB_ITEMFROMPOINT sets the high word outside the client area
// The link sits left of the button: 50 x 30 starting 66 pixels before it.
constexpr int kLinkOffset = -66;
constexpr int kLinkWidth = 50;
constexpr int kToolTipWidth = 600;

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

bool IsKeyDown(const MSG* msg, WPARAM key) {
    return msg && msg->message == WM_KEYDOWN && msg->wParam == key;
}

TOOLINFOW ListTool(HWND owner, HWND list, const wchar_t* text) {
    TOOLINFOW tool = {TTTOOLINFOW_V2_SIZE};
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(list);
    tool.lpszText = const_cast<wchar_t*>(text);
    return tool;
}

}  // namespace

ItemListBox::~ItemListBox() {
    *self_ = nullptr;  // screen readers may still hold objects of its rows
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

int ItemListBox::Scaled(int designed) const {
    return form::Scale(designed, dpi_);
}

int ItemListBox::AnchorIndex() const {
    return (int)SendMessageW(listWindow_, LB_GETANCHORINDEX, 0, 0);
}

RowLook ItemListBox::LookWhenNotHovered(int index) const {
    return index == AnchorIndex() ? RowLook::Selected : RowLook::Normal;
}

// As Windows shows it: on the row with the caret while the list has the keyboard,
// unless the window hides its focus cues.
bool ItemListBox::HasFocusMark(int index) const {
    return GetFocus() == listWindow_ && index == (int)SendMessageW(listWindow_, LB_GETCARETINDEX, 0, 0) &&
           !(SendMessageW(listWindow_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
}

void ItemListBox::Draw(int index, RowLook look) {
    DrawRow(listWindow_, index, look, HasFocusMark(index));
}

LRESULT ItemListBox::DrawItem(const DRAWITEMSTRUCT& item) {
    int index = (int)item.itemID;
    RowLook look = RowLook::Normal;
    if (item.itemState & ODS_SELECTED) {
        look = RowLook::Selected;
    } else if (index == hoverIndex_) {
        look = RowLook::Hovered;
    }
    // The list box tells which row has the focus mark, also while it moves it.
    bool focusMark = (item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT);
    DrawRow(item.hwndItem, index, look, focusMark);
    // Drawn for a change of focus or selection: screen readers follow it.
    if (item.itemAction == ODA_FOCUS && (item.itemState & ODS_FOCUS))
        form::RaiseAccessibleEvent(EVENT_OBJECT_FOCUS, item.hwndItem, index);
    if (item.itemAction == ODA_SELECT && (item.itemState & ODS_SELECTED))
        form::RaiseAccessibleEvent(EVENT_OBJECT_SELECTION, item.hwndItem, index);
    return 1;
}

LRESULT ItemListBox::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case form::Reflected(WM_DRAWITEM):
            return DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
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
            MSG relayed = {window, message, wParam, lParam};
            if (toolTip_) SendMessageW(toolTip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
            OnMouseMove(PointX(lParam), PointY(lParam), ItemFromPoint(lParam));
            TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window, 0};
            TrackMouseEvent(&track);
            return 1;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: {
            MSG relayed = {window, message, wParam, lParam};
            if (toolTip_) SendMessageW(toolTip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
            return message == WM_LBUTTONDOWN ? OnLButtonDown(window, message, wParam, lParam)
                                             : OnLButtonUp(window, message, wParam, lParam);
        }
        case WM_MOUSELEAVE:
            OnMouseMove(0, 0, kOutside);
            return 1;
        case WM_GETDLGCODE: {  // Enter presses the row's button rather than the window's default
            LRESULT code = Pass(window, message, wParam, lParam);
            if (IsKeyDown(reinterpret_cast<const MSG*>(lParam), VK_RETURN)) code |= DLGC_WANTMESSAGE;
            return code;
        }
        case WM_KEYDOWN:
        case WM_VSCROLL:
        case WM_MOUSEWHEEL: {
            int top = (int)SendMessageW(window, LB_GETTOPINDEX, 0, 0);
            LRESULT result = message == WM_KEYDOWN ? OnKeyDown(window, message, wParam, lParam)
                                                   : Pass(window, message, wParam, lParam);
            if (top != (int)SendMessageW(window, LB_GETTOPINDEX, 0, 0)) HoverWherePointerIs();
            return result;
        }
        // The keyboard arriving (not with a click) shows its mark on the first row in
        // view, so that the first arrow key moves from there.
        case WM_SETFOCUS: {
            LRESULT result = Pass(window, message, wParam, lParam);
            if (GetKeyState(VK_LBUTTON) >= 0 && SendMessageW(window, LB_GETCURSEL, 0, 0) == LB_ERR &&
                RowAt(0)) {
                int top = (int)SendMessageW(window, LB_GETTOPINDEX, 0, 0);
                SendMessageW(window, LB_SETCURSEL, top, 0);
                // The list box draws the row it selects before its caret is there: drawn
                // again, the row shows the mark.
                Draw(top, hoverIndex_ == top ? RowLook::Hovered : LookWhenNotHovered(top));
            }
            return result;
        }
        case WM_SHOWWINDOW:  // hidden under the pointer: no row stays hovered
            if (!wParam) hoverIndex_ = -1;
            return Pass(window, message, wParam, lParam);
        case WM_UPDATEUISTATE: {  // focus marks shown or hidden
            LRESULT result = Pass(window, message, wParam, lParam);
            int caret = (int)SendMessageW(window, LB_GETCARETINDEX, 0, 0);
            if (RowAt(caret))
                Draw(caret, hoverIndex_ == caret ? RowLook::Hovered : LookWhenNotHovered(caret));
            return result;
        }
        case WM_GETOBJECT:
            if (LRESULT answer = AnswerGetObject(wParam, lParam)) return answer;
            return Pass(window, message, wParam, lParam);
        case WM_CHAR:
            if (wParam > L' ') OnChar((wchar_t)wParam);
            if (wParam >= L' ' || wParam == L'\r') return 0;  // Space and Enter act on their key-down
            return Pass(window, message, wParam, lParam);
        default:
            return Pass(window, message, wParam, lParam);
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
    return row && HitArea(x, y, index, Scaled(kLinkOffset), row->buttonRect, Scaled(kLinkWidth));
}

// A hot button or link of a row the pointer has left looks normal again (a held-down
// one waits for the release). Answers the row it redrew, -1 for none.
int ItemListBox::CoolOtherRows(int item) {
    for (int i = 0; i < (int)rows_.size(); ++i) {
        ItemRow& row = rows_[i];
        if (i == item) continue;
        bool changed = false;
        if (row.buttonState == HotState::Hot) SetState(row.buttonState, HotState::Normal, changed);
        if (row.labelState == HotState::Hot) SetState(row.labelState, HotState::Normal, changed);
        if (changed) {
            Draw(i, LookWhenNotHovered(i));
            return i;  // only one area is hot at a time
        }
    }
    return -1;
}

void ItemListBox::ShowToolTipFor(int index) {
    if (!toolTip_ || index == toolTipRow_) return;
    toolTipRow_ = index;
    const ItemRow* row = RowAt(index);
    // An empty text shows no tip.
    std::wstring text = (row && row->textCut) ? row->title + L"\r\n" + row->description : L"";
    TOOLINFOW tool = ListTool(ownerWindow_, listWindow_, text.c_str());
    SendMessageW(toolTip_, TTM_POP, 0, 0);
    SendMessageW(toolTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void ItemListBox::HoverWherePointerIs() {
    POINT screen;
    GetCursorPos(&screen);
    POINT p = screen;
    ScreenToClient(listWindow_, &p);
    // Whatever row was hovered, the row under the pointer now is new to it.
    if (hoverIndex_ != -1) Draw(hoverIndex_, LookWhenNotHovered(hoverIndex_));
    hoverIndex_ = -1;
    bool over = WindowFromPoint(screen) == listWindow_;
    OnMouseMove(p.x, p.y, over ? ItemFromPoint(MAKELPARAM(p.x, p.y)) : kOutside);
}

void ItemListBox::OnMouseMove(int x, int y, LRESULT itemValue) {
    int item = (itemValue >= 0 && itemValue < kOutside && RowAt((int)itemValue)) ? (int)itemValue : -1;
    ShowToolTipFor(item);
    int cooled = CoolOtherRows(item);
    if (item < 0) {
        if (hoverIndex_ != -1) {
            if (hoverIndex_ != cooled) Draw(hoverIndex_, RowLook::Normal);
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
        if (hoverIndex_ != cooled) Draw(hoverIndex_, RowLook::Normal);
        hoverIndex_ = item;
        look = RowLook::Hovered;
        changed = true;
    }
    if (changed) {
        if (item == anchor) look = RowLook::Selected;
        Draw(item, look);
    }
}

// Enter or Space presses the button of the row with the caret, as a click does.
LRESULT ItemListBox::OnKeyDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (wParam != VK_RETURN && wParam != VK_SPACE) return Pass(window, message, wParam, lParam);
    bool repeat = (lParam & (1 << 30)) != 0;  // a held key presses once
    int index = (int)SendMessageW(window, LB_GETCARETINDEX, 0, 0);
    // A list hidden behind the download page keeps the keyboard but presses nothing.
    if (!repeat && IsWindowVisible(window)) PressRowButton(index);
    return 0;
}

bool ItemListBox::PressRowButton(int index) {
    const ItemRow* row = RowAt(index);
    return row && ButtonAcceptsPress(row->kind) && Report<form::RowClick>(index);
}

template <typename Event>
bool ItemListBox::Report(int index) {
    return form::Raise(listWindow_, Event{index, rows_[index].title});
}

void ItemListBox::OnChar(wchar_t typed) {
    std::vector<std::wstring> titles;
    for (const ItemRow& row : rows_) titles.push_back(row.title);
    int current = (int)SendMessageW(listWindow_, LB_GETCARETINDEX, 0, 0);
    int index = typeAhead_.Next(titles, current, typed, GetTickCount());
    if (index >= 0) SendMessageW(listWindow_, LB_SETCURSEL, index, 0);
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
            if (HasLink(row.kind) && row.labelState != HotState::Pressed) {
                SetState(row.labelState, HotState::Pressed, changed);
                pressedIndex_ = item;
            }
        } else {
            SetState(row.labelState, HotState::Normal, changed);
        }
        // Drawn with the selection as it was before the list box handles the press.
        if (changed) Draw(item, LookWhenNotHovered(item));
    }
    return Pass(window, message, wParam, lParam);
}

LRESULT ItemListBox::OnLButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (pressedIndex_ < 0) return Pass(window, message, wParam, lParam);
    // The click belongs to the row and area under the pointer now, not the pressed one.
    int item = RowFromPoint(lParam);
    int x = 0, y = 0;
    if (item >= 0) x = PointX(lParam), y = PointY(lParam);
    if (HitButton(x, y, item)) Report<form::RowClick>(item);
    if (HitLabel(x, y, item)) Report<form::RowLinkClick>(item);
    if (ItemRow* pressed = Row(pressedIndex_)) {
        pressed->buttonState = HotState::Normal;
        pressed->labelState = HotState::Normal;
        Draw(pressedIndex_, LookWhenNotHovered(pressedIndex_));
    }
    pressedIndex_ = -1;
    return Pass(window, message, wParam, lParam);
}

void ItemListBox::Attach(HWND owner, HWND list) {
    if (attached_) return;
    ownerWindow_ = owner;
    listWindow_ = list;
    rows_.clear();  // rows of an earlier list window are no rows of this one
    hoverIndex_ = pressedIndex_ = -1;
    dpi_ = form::DpiOf(list);
    SendMessageW(list, LB_SETITEMHEIGHT, 0, Scaled(kRowHeight));
    // Owned by the owner window, so it goes with it.
    toolTip_ = CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    toolTipRow_ = -1;
    if (toolTip_) {
        TOOLINFOW tool = ListTool(owner, list, L"");
        SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        SendMessageW(toolTip_, TTM_SETMAXTIPWIDTH, 0, Scaled(kToolTipWidth));  // lines break at CR LF
    }
    Remove();  // an earlier window's, left after ResetAttached
    Install(list);
    attached_ = true;
}

int ItemListBox::AddItem(int position, bool insert, const std::string& icon, const std::wstring& title,
                         const std::wstring& description, ButtonKind kind) {
    return AddItem(position, insert, std::make_shared<const std::string>(icon), title, description, kind);
}

int ItemListBox::AddItem(int position, bool insert, sys::SharedBytes icon, const std::wstring& title,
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
    // The list box keeps no data of a row (0): the row is rows_[index]. Nothing of
    // this object acts on a row being added, so it goes past the chain.
    LRESULT index = SendPast(listWindow_, LB_INSERTSTRING, insert ? position : -1, 0);
    if (index < 0) {  // the list refused it: keep rows and list items in step
        rows_.erase(rows_.begin() + at);
        return -1;
    }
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
    copy.state = row->state;
    copy.updatable = row->updatable;
    return copy;
}

void ItemListBox::SetItemState(int index, const std::wstring& state, bool updatable) {
    if (index < 0 || index >= (int)rows_.size()) return;
    rows_[index].state = state;
    rows_[index].updatable = updatable;
    InvalidateRect(listWindow_, nullptr, FALSE);
}

void ItemListBox::SetDpi(int dpi) {
    dpi_ = dpi;
    if (!attached_) return;
    SendMessageW(listWindow_, LB_SETITEMHEIGHT, 0, Scaled(kRowHeight));
    SendMessageW(toolTip_, TTM_SETMAXTIPWIDTH, 0, Scaled(kToolTipWidth));
    InvalidateRect(listWindow_, nullptr, TRUE);
}

void ItemListBox::Reserve(int rows) {
    SendMessageW(listWindow_, LB_INITSTORAGE, rows, 0);
}

// The rows that come next are new to the pointer: none is left looking hovered, and a
// press on a row that has gone clicks nothing when the button comes up over a new one.
void ItemListBox::Clear() {
    rows_.clear();
    hoverIndex_ = pressedIndex_ = -1;
    ShowToolTipFor(-1);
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
        Draw(index, look);
        return;
    }
}

void ItemListBox::SetPicture(const std::wstring& title, sys::SharedBytes icon) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].title != title) continue;
        rows_[i].icon = std::move(icon);
        RECT r = {};
        if (SendMessageW(listWindow_, LB_GETITEMRECT, i, (LPARAM)&r) != LB_ERR)
            InvalidateRect(listWindow_, &r, FALSE);
        return;
    }
}

}  // namespace controls
