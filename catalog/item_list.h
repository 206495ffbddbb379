// Lists the items of one category: rows of the item list box in single-download
// mode, rows of the list view with check boxes in multi-task mode, or the empty
// state when the category has none.
#pragma once
#include <string>

namespace catalog {

// Any thread: pictures are fetched where the call is made (the user-interface
// thread hands that to a helper thread and keeps its window responsive); the
// list itself is filled on the user-interface thread.
void PopulateItemList(const std::wstring& category);

// The category tree's selection handler: only a change made with the mouse (cause 1)
// lists the new category.
void OnCategorySelected(int cause);

}  // namespace catalog
