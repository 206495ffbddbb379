#include "controls/item_list_box.h"

namespace controls {

void ItemListBox::DrawRow(HWND list, int index, RowLook look) {
    int count = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
    ItemRow* row = Row(index);
    if (index < 0 || index >= count || !row) return;
    RECT client = {};
    GetClientRect(list, &client);
    // The hit tests use the button where it was last drawn.
    row->buttonRect = {client.right - client.left - 120, 15, 100, 30};
}

}  // namespace controls
