// Lists the items of one category: rows of the item list box in single-download
// mode, rows of the list view with check boxes in multi-task mode, or the empty
// state when the category has none.
#pragma once
#include <string>

#include "catalog/loader_view.h"

namespace catalog {

// Any thread: pictures are fetched where the call is made (the window's thread
// hands that to a helper thread and keeps its window responsive); the list itself
// is filled on the window's thread. A newer population stops an older one.
void PopulateItemList(LoaderView& view, const std::wstring& category);

}  // namespace catalog
