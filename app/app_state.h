// The process-wide state the program's parts share. Built at start, released by
// the exit routine; the main window and its controls live in mainForm, and
// mainView shows the catalog and the downloads on them.
#pragma once
#include <windows.h>

#include <string>

#include "app/main_window_view.h"
#include "app/startup_rules.h"
#include "controls/item_list_box.h"
#include "controls/list_type_ahead.h"
#include "controls/tree_styler.h"
#include "download/download_view.h"
#include "form/form.h"

namespace app {

struct AppState {
    BrandingRecord branding;
    std::wstring caption;
    std::wstring catalogAddress;
    UiMode uiMode = kUiModeNone;
    std::wstring downloadDirectory;
    std::wstring listFontName;
    ULONG_PTR gdiplusToken = 0;

    // While the search field holds text, the list shows what it finds in every category,
    // and the category chosen before comes back when the search ends.
    bool searching = false;
    std::wstring categoryBeforeSearch;

    download::FlowState flows;  // downloadQueue, currentDownload, checksumPhaseSeen

    controls::ItemListBox itemListBox;      // the rows of 选择列表框1
    controls::TreeStyler treeStyler;        // the look of 树型框1
    controls::ListTypeAhead listTypeAhead;  // typed titles find rows of 超级列表框1
    form::Form mainForm;
    MainWindowView mainView;
    HMENU menu = nullptr;  // the popup menu 菜单
};

// The one instance; valid from the start of the program to the exit routine.
AppState& State();

// The exit routine's work: gives up what the state holds.
void ReleaseState();

// A download flow on the main window, into the download directory as it is now.
download::FlowContext MainWindowFlow();

// Menu commands of 菜单. Clear of IDOK and IDCANCEL, which the dialog-style keys send the window.
enum MenuCommand {
    kMenuSwitchMode = 101,
    kMenuSetDownloadDirectory = 102,
    kMenuAbout = 103,
    kMenuOpenDownloadDirectory = 104,
    kMenuRefresh = 105,
    kMenuCheckUpdates = 106,
};

}  // namespace app
