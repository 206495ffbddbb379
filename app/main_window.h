// The main window: its controls, its creation sequence, the title-bar buttons,
// the menu and the switch between the two UI modes.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "form/form.h"

namespace app {

// The loading panel's text while the catalog is fetched.
extern const wchar_t kLoadingText[];

// The controls of the main window, where they lie when it is created.
std::vector<form::ControlSpec> MainWindowControls();

// Creates the main window (hidden) with its controls and runs its creation sequence.
bool CreateMainWindow(HWND owner);

// Picks the category at index in the tree as a mouse pick does: its list is filled
// when this answers; false when the tree has no such category. For benchmarks and tests.
bool PickCategory(int index);

// The rows the list of the current mode holds.
int ListedRowCount();

// Opens the main window as the program does, unbranded, on the catalog at address,
// without waiting for the load; for tests and benchmarks. Null when it failed.
HWND OpenMainWindowOn(const std::wstring& address);

// Shows the mode's captions and controls (1 single-download, 2 multi-task).
void ApplyUiMode(int mode);

// The menu's first item: switches mode and reloads the catalog.
void SwitchUiMode();

// Where the loading panel 图片框1 lies: over the whole window below the title bar, or
// over the list area only (beside the category tree).
struct PanelPlace {
    int left;
    int width;
    int retryLeft;
};
const PanelPlace kPanelOverWindow = {1, 808, 336};
const PanelPlace kPanelOverList = {201, 608, 236};
void PlaceLoadingPanel(const PanelPlace& place);
// The panel's text 透明标签6 is one line high as designed; two with the reason a
// failed load gives, ending above the retry button.
const int kPanelTextHeight = 32;
const int kPanelTextHeightWithReason = 48;

// The category tree's height, and its height while the refresh notice shows below it.
const int kTreeHeight = 414;
const int kTreeHeightWithNotice = 350;

// Texts of the menu items in order ("-" for separators).
std::vector<std::wstring> MenuCaptions();

}  // namespace app
