// Handlers of the main window that belong to other parts of the program: the
// catalog loader, the download directory, the custom controls and quitting.
#pragma once

namespace app {

// Starts the catalog loader on its worker thread; the retry button does nothing
// while one runs.
void StartLoader();
// Loads the catalog again (after a mode switch), on the loader's thread; while a
// load runs, once more after it.
void ReloadCatalog();

// Attaches the styled category tree and the item list box to their controls.
void AttachCustomControls();

// Menu entry "设置下载目录".
void OnSetDownloadDirectory();

// The close button, the system's close request (true: the window may close) and
// the window's destruction; with a download running they ask first
// (download/cancellation.cpp).
void OnCloseButton();
bool OnMainWindowClosing();
void OnMainWindowDestroyed();

}  // namespace app
