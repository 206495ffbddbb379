#include "form/list_view.h"

namespace form {

void ListView::AddColumns(const std::vector<Column>& columns) {
    for (size_t i = 0; i < columns.size(); ++i) {
        LVCOLUMNW c = {LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM};
        c.pszText = const_cast<wchar_t*>(columns[i].heading);
        c.cx = columns[i].width;
        c.iSubItem = int(i);
        ListView_InsertColumn(list_, int(i), &c);
    }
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

int ListView::AddRow(int image, const std::vector<std::wstring>& texts) {
    LVITEMW item = {LVIF_TEXT | LVIF_IMAGE};
    item.iItem = RowCount();
    item.pszText = const_cast<wchar_t*>(texts.empty() ? L"" : texts[0].c_str());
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
    std::wstring text(1024, L'\0');
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = &text[0];
    item.cchTextMax = int(text.size());
    int n = int(SendMessageW(list_, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    text.resize(n);
    return text;
}

bool ListView::IsChecked(int row) const {
    return ListView_GetCheckState(list_, row) != 0;
}

void ListView::SetChecked(int row, bool checked) {
    ListView_SetCheckState(list_, row, checked);
}

}  // namespace form
