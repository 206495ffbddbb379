// The about window, opened modally from the menu.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "form/form.h"

namespace app {

std::vector<form::ControlSpec> AboutWindowControls();

// Runs the about window until it is closed.
void ShowAboutWindow(HWND owner);

}  // namespace app
