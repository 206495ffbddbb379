// Handlers of the main window that hand over to the other parts of the program:
// the catalog loader, the item lists, the downloads and quitting.
#pragma once

namespace app {

// Gives the catalog loader the main window and the settings of this run.
void SetUpLoader();
// Starts the catalog loader on its worker thread; the retry button does nothing
// while one runs.
void StartLoader();
// Loads the catalog again (after a mode switch), on the loader's thread; while a
// load runs, once more after it.
void ReloadCatalog();

// Attaches the styled category tree and the item list box to their controls and
// binds the handlers below.
void AttachCustomControls();

// The category tree's selection handler: a pick with the mouse lists the new
// category at once, one with the arrow keys after a short pause (a run of presses
// lists only the last); a selection by the program lists nothing.
void OnCategorySelected(int cause);
// The item list box's button-click handler (also Enter and Space on a row):
// downloads the row's item once the click or key has been handled.
void OnRowDownloadButton(int rowIndex);
// "下载选中软件" (图形按钮1), clicked or pressed: downloads the ticked rows once the
// click or key has been handled.
void OnDownloadTickedButton();
// "全选" (选择框1): ticks or clears every row of the multi-task list.
void OnSelectAll();

// "取消下载" (or Esc) on the download page: stops the downloader, keeps what it has
// for the next download of the item, and goes back to the list.
void OnCancelDownload();

// Menu entry "设置下载目录".
void OnSetDownloadDirectory();

// The close button, the system's close request (true: the window may close) and
// the window's destruction; with a download running they ask first
// (close_handlers.cpp).
void OnCloseButton();
bool OnMainWindowClosing();
void OnMainWindowDestroyed();

}  // namespace app
