// The main window's handlers, each bound to its control, key or hook in one place
// (main_window_bindings.cpp), and what they hand over to: the catalog loader, the
// item lists, the downloads and quitting.
#pragma once
#include <windows.h>

#include "form/events.h"

namespace app {

// Binds every control of the main window, by its designer name, to its handler below,
// and the window's keys and hooks.
void BindMainWindow();

// The title bar: the menu under 图形按钮9 (not on the download page), minimizing, and
// dragging the window by its title, tabs or loading panel.
void ShowMenu();
void MinimizeMainWindow();
void DragWindow();
// The entries of the menu.
void OnMenuCommand(const form::Command& command);
// "下载后运行软件" (选择框2) clicked: the tick is kept for the next run.
void OnRunAfterDownloadClicked();
// The blue band behind the title and its buttons.
void PaintTitleBar(HDC dc);
// The window moved to a monitor of another scale: what the form does not scale itself,
// the lists' rows, columns and pictures.
void ScaleLists(int dpi);

// Gives the catalog loader the main window and the settings of this run.
void SetUpLoader();
// Loads the catalog on the loader's worker thread (at start and from the retry
// button); nothing while a load runs.
void StartCatalogLoad();
// Loads the catalog again (after a mode switch), on the loader's worker thread; while
// a load runs, once more after it. A search stays on, over the new catalog.
void ReloadCatalog();

// Attaches the styled category tree, the item list box and the multi-task list's
// type-ahead to their controls.
void AttachCustomControls();

// The category tree's selection handler: a pick with the mouse lists the new
// category at once, one with the arrow keys after a short pause (a run of presses
// lists only the last); a selection by the program lists nothing.
void OnCategorySelected(const form::TreeSelection& picked);
// The search field's text changed: once typing pauses, the list shows the items of
// every category that it finds, with no category chosen; an emptied field brings the
// category chosen before back.
void OnSearchTextChanged();
// Ctrl+F: the keyboard goes to the search field, its text selected.
void FocusSearch();
// The keyboard left the category tree (Tab, a click elsewhere): a category picked with
// the arrow keys and still waiting for their pause is listed before anything else.
void OnCategoryTreeLeft();
// Ends the search, its text gone; false when none was on. Esc and an emptied field
// list the category chosen before again (ListCategory); a category the user picks
// lists itself (LeaveTree). While a search is on, Tab goes from the field to the list,
// past the tree, which holds no category then.
enum class SearchEnd { ListCategory, LeaveTree };
bool EndSearch(SearchEnd how);

// The item list box's button-click handler (also Enter and Space on a row):
// downloads the row's item once the click or key has been handled.
void OnRowDownloadButton(const form::RowClick& click);
// "下载选中软件" (图形按钮1), clicked or pressed: downloads the ticked rows once the
// click or key has been handled.
void OnDownloadTickedButton();
// "全选" (选择框1): ticks or clears every row of the multi-task list.
void OnSelectAll();
// "全选可更新" (选择框3): ticks or clears every item that has an update, in every category.
void OnSelectUpdatable();

// "取消下载" (or Esc) on the download page: stops the downloader, keeps what it has
// for the next download of the item, and goes back to the list.
void OnCancelDownload();
// Esc: cancels the download on the download page, ends a search on the list page.
void OnEscape();

// Menu entry "设置下载目录".
void OnSetDownloadDirectory();
// Menu entry "打开下载目录": the download directory in Explorer (made when missing),
// the file of the latest download selected when it is there.
void OnOpenDownloadDirectory();
// Menu entry "刷新列表" and F5 on the list page: the catalog is fetched again, the
// chosen category kept.
void OnRefreshList();
// Menu entry "检查更新": looks again at what is installed and lists what is shown again
// with the states it finds.
void OnCheckUpdates();
// Lists the search's findings or the chosen category again (the list page's).
void ListShownAgain();

// The close button, the system's close request (true: the window may close) and
// the window's destruction; with a download running they ask first
// (close_handlers.cpp).
void OnCloseButton();
bool OnMainWindowClosing();
void OnMainWindowDestroyed();

}  // namespace app
