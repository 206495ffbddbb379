/*
 * Finds a row of a report list view by typed characters matched against one column. Each character
 * above space gathers that column's text from every row and asks the TypeAhead for a row, given
 * the focused row and the tick count. The found row is then selected, focused and scrolled into
 * view.
 */
#include "controls/list_type_ahead.h"

#include <commctrl.h>

#include <string>
#include <vector>

namespace controls {

namespace {

std::wstring CellText(HWND list, int row, int column) {
    wchar_t text[256] = {};
    ListView_GetItemText(list, row, column, text, 256);
    return text;
}

}  // namespace

bool ListTypeAhead::Attach(HWND list, int column) {
    if ((list_ && IsWindow(list_)) || !Install(list)) return false;
    list_ = list;
    column_ = column;
    return true;
}

LRESULT ListTypeAhead::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR && wParam > L' ') {  // Space stays the list's: it ticks the row
        OnChar((wchar_t)wParam);
        return 0;
    }
    return Pass(window, message, wParam, lParam);
}

void ListTypeAhead::OnChar(wchar_t typed) {
    std::vector<std::wstring> titles;
    int count = ListView_GetItemCount(list_);
    for (int row = 0; row < count; ++row) titles.push_back(CellText(list_, row, column_));
    int current = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
    int row = typeAhead_.Next(titles, current, typed, GetTickCount());
    if (row < 0) return;
    // Item -1 clears the selection on every row, so only the found row ends up selected.
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(list_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list_, row, FALSE);
}

}  // namespace controls
