// Where the program and Windows live.
#pragma once
#include <string>

namespace app {

std::wstring ProgramPath();       // full path of this program
std::wstring ProgramDirectory();  // without a trailing backslash
std::wstring WindowsDirectory();  // without a trailing backslash

}  // namespace app
