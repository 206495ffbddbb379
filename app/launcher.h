// Start-up and exit of the program: the global state, the invisible launcher
// window that opens the main window modally, and the exit routine.
#pragma once
#include <windows.h>

#include <string>

#include "app/startup_rules.h"

namespace app {

// The branding record: present when "branding.ini" lies beside the program; its
// [Branding] section gives Caption and CatalogAddress (GBK text).
BrandingRecord ReadBrandingRecord(const std::wstring& programDirectory);

// Runs the whole program; answers the process exit code.
int RunProgram(const std::wstring& commandLine);

}  // namespace app
