// Where the program's DLLs come from: never its own folder, nor the current one.
#pragma once
#include <windows.h>

namespace sys {

// Sets the search order for every later load by name, first thing at start: the system
// directory alone where Windows can (from Windows 8, and Windows 7 with its loader
// update); elsewhere at least without the current folder, and SearchPath in its safe
// order.
void LoadDllsFromSystemDirectoryOnly();

// Loads a DLL that is no known DLL from the system directory by full path (name: a
// bare file name such as L"winhttp.dll"), its own imports from there too; null when it
// is not there. The DLLs it loads late by name (its delay-loaded imports, and for
// WinINet those of its TLS) are loaded from there first, so that such a load finds them
// loaded and never searches the program's folder, which Windows searches first where
// the order could not be set (and Wine does for those loads whatever the order).
HMODULE LoadSystemDll(const wchar_t* name);

}  // namespace sys
