#include "form/list_view.h"

#include <oleacc.h>
#include <windowsx.h>

#include <memory>

#include "form/accessible.h"
#include "form/form.h"
#include "form/subclass.h"
#include "sys/gdi.h"

namespace form {

namespace {

std::wstring CellText(HWND list, int row, int column) {
    std::wstring text(1024, L'\0');
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = &text[0];
    item.cchTextMax = int(text.size());
    text.resize(SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    return text;
}

std::wstring Heading(HWND list, int column) {
    wchar_t text[256] = {};
    LVCOLUMNW c = {LVCF_TEXT};
    c.pszText = text;
    c.cchTextMax = 256;
    if (!ListView_GetColumn(list, column, &c)) return {};
    return text;
}

int ColumnCount(HWND list) {
    HWND header = ListView_GetHeader(list);
    return header ? Header_GetItemCount(header) : 1;
}

class RowNode : public AccessibleNode {
public:
    RowNode(HWND list, int row) : list_(list), row_(row) {}
    bool Alive() const override { return IsWindow(list_) && row_ < ListView_GetItemCount(list_); }
    long Role() const override { return ROLE_SYSTEM_LISTITEM; }
    std::wstring Name() const override { return CellText(list_, row_, 0); }
    // "日期 2026-12-01, 大小 40MB, ...": the columns after the name, by their headings.
    std::wstring Description() const override {
        std::wstring name = Name(), description;
        for (int column = 1; column < ColumnCount(list_); ++column) {
            std::wstring text = CellText(list_, row_, column);
            if (text.empty() || text == name) continue;
            if (!description.empty()) description += L", ";
            std::wstring heading = Heading(list_, column);
            description += heading.empty() ? text : heading + L" " + text;
        }
        return description;
    }
    long State() const override {
        UINT item = ListView_GetItemState(list_, row_, LVIS_SELECTED | LVIS_FOCUSED);
        long state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
        if (item & LVIS_SELECTED) state |= STATE_SYSTEM_SELECTED;
        if ((item & LVIS_FOCUSED) && GetFocus() == list_) state |= STATE_SYSTEM_FOCUSED;
        if (ListView(list_).IsChecked(row_)) state |= STATE_SYSTEM_CHECKED;
        return state;
    }
    bool Location(RECT& screen) const override {
        if (!ListView_GetItemRect(list_, row_, &screen, LVIR_BOUNDS)) return false;
        MapWindowPoints(list_, nullptr, reinterpret_cast<POINT*>(&screen), 2);
        return true;
    }

private:
    HWND list_;
    int row_;
};

class ListNode : public AccessibleNode {
public:
    explicit ListNode(HWND list) : list_(list) {}
    bool Alive() const override { return IsWindow(list_) != FALSE; }
    long Role() const override { return ROLE_SYSTEM_LIST; }
    long State() const override { return WindowState(list_); }
    int ChildCount() const override { return ListView_GetItemCount(list_); }
    std::unique_ptr<AccessibleNode> Child(int index) const override {
        return std::make_unique<RowNode>(list_, index);
    }
    int FocusedChild() const override {
        return GetFocus() == list_ ? ListView_GetNextItem(list_, -1, LVNI_FOCUSED) : -1;
    }
    int SelectedChild() const override { return ListView_GetNextItem(list_, -1, LVNI_SELECTED); }
    int ChildAt(POINT screen) const override {
        LVHITTESTINFO hit = {};
        hit.pt = screen;
        ScreenToClient(list_, &hit.pt);
        return ListView_HitTest(list_, &hit);
    }

private:
    HWND list_;
};

// Sets a row's tick in its source and tells of it as a list that keeps its rows
// would: the row drawn afresh, the owner told (LVN_ITEMCHANGED), assistive
// technology too.
void SetTick(HWND list, const RowSource& rows, int row, bool ticked) {
    bool was = rows.ticked(row);
    if (was == ticked) return;
    rows.tick(row, ticked);
    ListView_RedrawItems(list, row, row);
    NMLISTVIEW change = {};
    change.hdr = {list, UINT_PTR(GetDlgCtrlID(list)), UINT(LVN_ITEMCHANGED)};
    change.iItem = row;
    change.uChanged = LVIF_STATE;
    change.uOldState = INDEXTOSTATEIMAGEMASK(was ? 2 : 1);
    change.uNewState = INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1);
    SendMessageW(GetParent(list), WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change));
    RaiseAccessibleEvent(EVENT_OBJECT_STATECHANGE, list, row);
}

// What the program keeps of each list view it exposes, handed to the list, which
// deletes it when it goes.
class Exposed final : public SubclassOf<Exposed> {
public:
    int nameColumn = -1;  // the column whose text names a row; -1: the first column's own
    RowSource rows;

private:
    LRESULT OnMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam) override {
        // The list asks for the texts it draws while it paints: it is then told the
        // first column of named rows is empty.
        if (message == WM_PAINT || message == WM_PRINTCLIENT) {
            ++painting_;
            LRESULT result = Pass(list, message, wParam, lParam);
            --painting_;
            return result;
        }
        // A tick is the source's: the list keeps none to change.
        if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) && rows.tick) {
            LVHITTESTINFO hit = {};
            hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // On the box alone: a press on the row's text (LVHT_ONITEM, which holds the
            // box's bit too) selects the row as in any list.
            if (ListView_HitTest(list, &hit) >= 0 && (hit.flags & LVHT_ONITEM) == LVHT_ONITEMSTATEICON) {
                SetFocus(list);
                Toggle(list, hit.iItem);
                return 0;
            }
        }
        if (message == WM_KEYDOWN && wParam == VK_SPACE && rows.tick) {
            int focused = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
            if (focused >= 0) Toggle(list, focused);
            return 0;
        }
        if (message == WM_GETOBJECT && (LONG)lParam == OBJID_CLIENT && ListView_GetItemCount(list) > 0 &&
            !StandardGivesChildren(list, ListView_GetItemCount(list), ROLE_SYSTEM_LISTITEM)) {
            if (LRESULT answer = AnswerGetObject(list, wParam, lParam, std::make_unique<ListNode>(list)))
                return answer;
        }
        if (message == Reflected(WM_NOTIFY) && reinterpret_cast<NMHDR*>(lParam)->code == LVN_GETDISPINFOW) {
            AnswerRowRequest(list, reinterpret_cast<NMLVDISPINFOW*>(lParam));
            return 0;
        }
        return Pass(list, message, wParam, lParam);
    }

    void Toggle(HWND list, int row) {
        if (row >= 0 && row < ListView_GetItemCount(list)) SetTick(list, rows, row, !rows.ticked(row));
    }

    // What the list asks of its rows: texts and ticks from the source, the first
    // column's text from the column that names the rows (ListView::NameRowsBy). The
    // pictures are the form's (Form::OnRowPicture).
    void AnswerRowRequest(HWND list, NMLVDISPINFOW* info) {
        LVITEMW& item = info->item;
        if (!rows.text || item.iItem < 0 || item.iItem >= ListView_GetItemCount(list)) return;
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
            // The first column shows only the tick and the picture; asked otherwise, it names the row.
            std::wstring text = item.iSubItem != 0 ? rows.text(item.iItem, item.iSubItem)
                                : painting_        ? std::wstring()
                                : nameColumn >= 0  ? rows.text(item.iItem, nameColumn)
                                                   : rows.text(item.iItem, 0);
            lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
        }
        if ((item.mask & LVIF_IMAGE) && item.iSubItem != 0)
            item.iImage = -1;  // pictures stand in the first column
        if ((item.mask & LVIF_STATE) && item.iSubItem == 0 && rows.ticked) {
            item.state =
                (item.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(rows.ticked(item.iItem) ? 2 : 1);
            item.stateMask |= LVIS_STATEIMAGEMASK;
        }
    }

    int painting_ = 0;  // paints under way
};

Exposed* ExposedList(HWND list) {
    return Subclass::On<Exposed>(list);
}

}  // namespace

void ExposeRows(HWND list) {
    Subclass::InstallOwned(list, new Exposed);
}

void ListView::AddColumns(const std::vector<Column>& columns) {
    for (size_t i = 0; i < columns.size(); ++i) {
        LVCOLUMNW c = {LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM};
        c.pszText = const_cast<wchar_t*>(columns[i].heading);
        c.cx = columns[i].width;
        c.iSubItem = int(i);
        ListView_InsertColumn(list_, int(i), &c);
    }
}

void ListView::SetColumnWidths(const std::vector<int>& widths) {
    for (size_t i = 0; i < widths.size(); ++i) ListView_SetColumnWidth(list_, int(i), widths[i]);
}

void ListView::CentreCheckBoxes(int height) {
    // Turned off and on, the list makes its check-box pictures afresh at its DPI.
    DWORD style = ListView_GetExtendedListViewStyle(list_);
    ListView_SetExtendedListViewStyle(list_, style & ~LVS_EX_CHECKBOXES);
    ListView_SetExtendedListViewStyle(list_, style | LVS_EX_CHECKBOXES);
    HIMAGELIST own = ListView_GetImageList(list_, LVSIL_STATE);
    int cx = 0, cy = 0;
    if (own && ImageList_GetIconSize(own, &cx, &cy) && cy < height) {
        HIMAGELIST padded = ImageList_Create(cx, height, ILC_COLOR32 | ILC_MASK, 0, 2);
        for (int i = 0; i < ImageList_GetImageCount(own); ++i) {
            // Copied as drawn, with its transparency: colours (and alpha) on nothing,
            // and a mask that leaves all but the box transparent. A picture without
            // a mask of its own covers its whole cell.
            sys::OffScreenBuffer picture(cx, height), mask(cx, height);
            int top = (height - cy) / 2;
            RECT all = {0, 0, cx, height}, cell = {0, top, cx, top + cy};
            IMAGEINFO info = {};
            ImageList_GetImageInfo(own, i, &info);
            sys::FillSolid(mask.dc(), all, RGB(255, 255, 255));
            if (info.hbmMask)
                ImageList_DrawEx(own, i, mask.dc(), 0, top, cx, cy, CLR_NONE, CLR_NONE, ILD_MASK);
            else
                sys::FillSolid(mask.dc(), cell, RGB(0, 0, 0));
            ImageList_DrawEx(own, i, picture.dc(), 0, top, cx, cy, CLR_NONE, CLR_NONE, ILD_NORMAL);
            sys::GdiObject pictureBits = picture.TakeBitmap(), maskBits = mask.TakeBitmap();
            ImageList_Add(padded, static_cast<HBITMAP>(pictureBits.get()),
                          static_cast<HBITMAP>(maskBits.get()));
        }
        if (ListView_SetImageList(list_, padded, LVSIL_STATE) == own) ImageList_Destroy(own);
    }
    // The ticks are the source's; the list asks for them again.
    ListView_SetCallbackMask(list_, LVIS_STATEIMAGEMASK);
    InvalidateRect(list_, nullptr, TRUE);
}

void ListView::ServeRows(RowSource source) {
    if (Exposed* exposed = ExposedList(list_)) exposed->rows = std::move(source);
    ListView_SetCallbackMask(list_, LVIS_STATEIMAGEMASK);
}

void ListView::SetRowCount(int rows) {
    ListView_SetItemCountEx(list_, rows, 0);
    InvalidateRect(list_, nullptr, TRUE);
}

void ListView::Clear() {
    SetRowCount(0);
}

void ListView::SetSmallImages(HIMAGELIST images) {
    HIMAGELIST old = ListView_SetImageList(list_, images, LVSIL_SMALL);
    if (old && old != images) ImageList_Destroy(old);
}

int ListView::AddSmallImage(HBITMAP bitmap) {
    HIMAGELIST images = ListView_GetImageList(list_, LVSIL_SMALL);
    return images ? ImageList_Add(images, bitmap, nullptr) : -1;
}

void ListView::NameRowsBy(int column) {
    if (Exposed* exposed = ExposedList(list_)) exposed->nameColumn = column;
}

void ListView::ForgetRowPictures() {
    InvalidateRect(list_, nullptr, TRUE);  // the list keeps none: it asks as it draws
}

void ListView::RedrawRows() {
    InvalidateRect(list_, nullptr, FALSE);
}

void ListView::ForgetRowPicture(int row) {
    ListView_RedrawItems(list_, row, row);  // the list keeps none: it asks as it draws
}

int ListView::RowCount() const {
    return ListView_GetItemCount(list_);
}

std::wstring ListView::Text(int row, int column) const {
    return CellText(list_, row, column);
}

bool ListView::IsChecked(int row) const {
    Exposed* exposed = ExposedList(list_);
    return exposed && exposed->rows.ticked && row >= 0 && row < RowCount() && exposed->rows.ticked(row);
}

void ListView::SetChecked(int row, bool checked) {
    Exposed* exposed = ExposedList(list_);
    if (exposed && exposed->rows.tick && row >= 0 && row < RowCount())
        SetTick(list_, exposed->rows, row, checked);
}

}  // namespace form
