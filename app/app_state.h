// The process-wide state the program's parts share. Built at start, released by
// the exit routine; the main window and its controls live in mainForm.
#pragma once
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "app/startup_rules.h"
#include "controls/item_list_box.h"
#include "controls/tree_styler.h"
#include "download/download_job.h"
#include "form/form.h"
#include "sys/win_handle.h"

namespace app {

struct AppState {
    BrandingRecord branding;
    std::wstring caption;
    std::wstring catalogAddress;
    UiMode uiMode = kUiModeNone;
    std::wstring downloadDirectory;
    std::string catalogBytes;
    std::wstring workDirectory;
    std::wstring startupPassword;
    std::wstring listFontName;
    ULONG_PTR gdiplusToken = 0;
    bool checksumPhaseSeen = false;  // the last progress readout showed the file being checked

    std::vector<download::DownloadJob> downloadQueue;  // the jobs of the latest download flow
    download::DownloadJob currentDownload;             // the job a flow prepared last
    sys::Handle abandonedDownloader;                   // the downloader ended after the user chose to quit

    sys::Handle loaderThread;  // the latest catalog loader's thread

    controls::ItemListBox itemListBox;  // the rows of 选择列表框1
    controls::TreeStyler treeStyler;    // the look of 树型框1
    form::Form mainForm;
    HMENU menu = nullptr;  // the popup menu 菜单
};

// The one instance; valid from the start of the program to the exit routine.
AppState& State();

// The exit routine's work: gives up what the state holds.
void ReleaseState();

// Menu commands of 菜单.
enum MenuCommand { kMenuSwitchMode = 1, kMenuSetDownloadDirectory = 2, kMenuAbout = 3 };

}  // namespace app
