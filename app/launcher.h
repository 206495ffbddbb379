// Start-up and exit of the program: the global state, the invisible launcher
// window that opens the main window modally, and the exit routine.
#pragma once
#include <windows.h>

#include <string>

#include "app/startup_rules.h"

namespace app {

// Runs the whole program, or with /brand: writes a branded copy of it; answers the
// process exit code.
int RunProgram(const std::wstring& commandLine);

}  // namespace app
