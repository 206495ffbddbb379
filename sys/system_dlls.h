// Where the program's DLLs come from: never its own folder.
#pragma once

namespace sys {

// Where Windows can (from Windows 8, and Windows 7 with its loader update), every
// later load by name searches the system directory alone. Called first thing at start.
void LoadDllsFromSystemDirectoryOnly();

}  // namespace sys
