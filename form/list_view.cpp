#include "form/list_view.h"

#include <oleacc.h>

#include <map>
#include <memory>

#include "form/accessible.h"
#include "sys/gdi.h"

namespace form {

namespace {

// What the program keeps of each list view it exposes. Kept here, not in window
// properties: the list's procedure asks for it with every message, and Wine asks its
// server for a window property each time, which made filling a long list slow.
struct Exposed {
    WNDPROC previous = nullptr;
    int nameColumn = -1;  // the column whose text names a row; -1: the first column's own
    int painting = 0;     // paints under way
};

std::map<HWND, Exposed>& ExposedLists() {
    static std::map<HWND, Exposed> lists;  // the window's thread alone
    return lists;
}

Exposed* ExposedList(HWND list) {
    auto it = ExposedLists().find(list);
    return it == ExposedLists().end() ? nullptr : &it->second;
}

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
        if (ListView_GetCheckState(list_, row_) > 0) state |= STATE_SYSTEM_CHECKED;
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

// The list asks for the texts it draws while it paints: it is then told the first
// column of named rows is empty.
LRESULT Paint(WNDPROC previous, HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    ++ExposedLists()[list].painting;
    LRESULT result = CallWindowProcW(previous, list, message, wParam, lParam);
    if (Exposed* exposed = ExposedList(list)) --exposed->painting;
    return result;
}

LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    Exposed* exposed = ExposedList(list);
    if (!exposed) return DefWindowProcW(list, message, wParam, lParam);
    WNDPROC previous = exposed->previous;
    if (message == WM_PAINT || message == WM_PRINTCLIENT)
        return Paint(previous, list, message, wParam, lParam);
    if (message == WM_GETOBJECT && (LONG)lParam == OBJID_CLIENT && ListView_GetItemCount(list) > 0 &&
        StandardChildCount(list) < ListView_GetItemCount(list)) {
        if (LRESULT answer = AnswerGetObject(list, wParam, lParam, std::make_unique<ListNode>(list)))
            return answer;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        ExposedLists().erase(list);
    }
    return CallWindowProcW(previous, list, message, wParam, lParam);
}

}  // namespace

void ExposeRows(HWND list) {
    Exposed& exposed = ExposedLists()[list];
    exposed.previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListProc)));
}

bool AnswerRowName(NMLVDISPINFOW* info) {
    HWND list = info->hdr.hwndFrom;
    Exposed* exposed = ExposedList(list);
    if (!exposed || exposed->nameColumn < 0 || !(info->item.mask & LVIF_TEXT) || info->item.iSubItem != 0 ||
        !info->item.pszText || info->item.cchTextMax <= 0)
        return false;
    std::wstring name =
        exposed->painting ? std::wstring() : CellText(list, info->item.iItem, exposed->nameColumn);
    lstrcpynW(info->item.pszText, name.c_str(), info->item.cchTextMax);
    return true;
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
    std::vector<bool> ticked;
    for (int i = 0; i < RowCount(); ++i) ticked.push_back(IsChecked(i));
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
    for (size_t i = 0; i < ticked.size(); ++i) SetChecked(int(i), ticked[i]);
}

void ListView::Clear() {
    ListView_DeleteAllItems(list_);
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
    for (int row = 0; row < RowCount(); ++row) {
        LVITEMW item = {LVIF_IMAGE};
        item.iItem = row;
        item.iImage = kPictureWhenShown;
        ListView_SetItem(list_, &item);
    }
}

void ListView::ForgetRowPicture(int row) {
    LVITEMW item = {LVIF_IMAGE};
    item.iItem = row;
    item.iImage = kPictureWhenShown;
    ListView_SetItem(list_, &item);
    ListView_RedrawItems(list_, row, row);
}

int ListView::AddRow(int image, const std::vector<std::wstring>& texts) {
    LVITEMW item = {LVIF_TEXT | LVIF_IMAGE};
    item.iItem = RowCount();
    item.pszText = const_cast<wchar_t*>(texts.empty() ? L"" : texts[0].c_str());
    Exposed* exposed = ExposedList(list_);
    if (exposed && exposed->nameColumn >= 0) item.pszText = LPSTR_TEXTCALLBACKW;
    item.iImage = image;
    int row = ListView_InsertItem(list_, &item);
    if (row < 0) return -1;
    for (size_t c = 1; c < texts.size(); ++c)
        ListView_SetItemText(list_, row, int(c), const_cast<wchar_t*>(texts[c].c_str()));
    return row;
}

int ListView::RowCount() const {
    return ListView_GetItemCount(list_);
}

std::wstring ListView::Text(int row, int column) const {
    return CellText(list_, row, column);
}

bool ListView::IsChecked(int row) const {
    return ListView_GetCheckState(list_, row) != 0;
}

void ListView::SetChecked(int row, bool checked) {
    ListView_SetCheckState(list_, row, checked);
}

}  // namespace form
