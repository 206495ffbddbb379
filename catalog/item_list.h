// Lists the items of one category, or those a search finds in all of them: rows of
// the item list box in single-download mode, rows of the list view with check boxes
// in multi-task mode, or the empty state when there are none.
#pragma once
#include <string>

#include "catalog/loader_view.h"

namespace catalog {

// Any thread: the list is filled on the window's thread at once, each row with its
// kept or built-in picture (else the default one), and the items' own pictures are
// fetched after (catalog/picture_fetch.h). The category asked for last is the one
// listed: an older population stops, and its pictures are abandoned.
void PopulateItemList(LoaderView& view, const std::wstring& category);

// Lists the items of every category whose title or description holds the typed text,
// in catalog order, whatever the letter case; nothing found shows NothingFoundNotice.
// A blank text finds nothing: the caller lists a category instead.
void PopulateSearchResults(LoaderView& view, const std::wstring& typed);

// Lists every item with an update that the multi-task list shows, across categories,
// in catalog order (UpdatableTitles).
void PopulateUpdatableItems(LoaderView& view);

// The picture of a multi-task row, read when the row is first shown: the built-in
// picture its Icon names, else the item's picture file (fetched from its ICONUrl,
// whose fetch goes first now), made from the default picture when missing for an
// item without an ICONUrl, so a long list costs no file work for the rows nobody
// looks at. The default picture when it cannot be read.
sys::SharedBytes MultiTaskRowPicture(const std::wstring& title);

// The mode of the list filled last (the window's thread).
UiMode ListedMode();

}  // namespace catalog
