// Lists the items of one category, or those a search finds in all of them: rows of
// the item list box in single-download mode, rows of the list view with check boxes
// in multi-task mode, or the empty state when there are none.
#pragma once
#include <string>

#include "catalog/http_get.h"
#include "catalog/loader_view.h"

namespace catalog {

// Any thread: pictures are fetched where the call is made (the window's thread
// hands that to a helper thread and keeps its window responsive, and closing the
// window abandons it; elsewhere abort can), and the list is filled on the window's
// thread. The category asked for last is the one listed: an older population stops.
void PopulateItemList(LoaderView& view, const std::wstring& category, HttpAbort* abort = nullptr);

// Lists the items of every category whose title or description holds the typed text,
// in catalog order, whatever the letter case; nothing found shows NothingFoundNotice.
// A blank text finds nothing: the caller lists a category instead.
void PopulateSearchResults(LoaderView& view, const std::wstring& typed, HttpAbort* abort = nullptr);

// The picture of a multi-task row, read when the row is first shown: the built-in
// picture its Icon names, else the item's picture file (fetched from its ICONUrl),
// made from the default picture when missing, so a long list costs no
// file work for the rows nobody looks at. The default picture when it cannot be read.
sys::SharedBytes MultiTaskRowPicture(const std::wstring& title);

}  // namespace catalog
