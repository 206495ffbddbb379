// Where the program and Windows live.
#pragma once
#include <string>

namespace sys {

std::wstring ProgramPath();       // full path of this program
std::wstring ProgramDirectory();  // without a trailing backslash
std::wstring WindowsDirectory();  // without a trailing backslash
// Where the catalog copy, the item pictures and the downloader are kept: a folder of
// the current user's own ("KorvelQuillbox" in the user's temporary folder), not a
// folder every account can write to.
std::wstring WorkDirectory();

}  // namespace sys
