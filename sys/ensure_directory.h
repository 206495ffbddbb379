// Creates every missing level of a directory path.
#pragma once
#include <string>
#include <vector>

namespace sys {

// The paths EnsureDirectory checks, in order: "D:\A\B" gives D:\A and D:\A\B.
std::vector<std::wstring> DirectoryLevels(const std::wstring& path);

// True when every level of the path exists afterwards.
bool EnsureDirectory(const std::wstring& path);

}  // namespace sys
