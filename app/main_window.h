// The main window: its controls, its creation sequence, the title-bar buttons,
// the menu and the switch between the two UI modes.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "form/form.h"

namespace app {

// The controls of the main window, as designed (positions before creation moves them).
std::vector<form::ControlSpec> MainWindowControls();

// Creates the main window (hidden) with its controls and runs its creation sequence.
bool CreateMainWindow(HWND owner);

// Shows the mode's captions and controls (1 single-download, 2 multi-task).
void ApplyUiMode(int mode);

// The menu's first item: switches mode and reloads the catalog.
void SwitchUiMode();

// Texts of the menu items in order ("-" for separators).
std::vector<std::wstring> MenuCaptions();

}  // namespace app
