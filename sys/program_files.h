// Where the program and Windows live.
#pragma once
#include <string>

namespace sys {

std::wstring ProgramPath();       // full path of this program
std::wstring ProgramDirectory();  // without a trailing backslash
std::wstring WindowsDirectory();  // without a trailing backslash
// Where the catalog copy, the item pictures and the downloader are kept.
std::wstring WorkDirectory();

}  // namespace sys
