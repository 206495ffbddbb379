// What a version text says about Windows, decided from the text alone so it can be
// checked without a Windows of each kind.
#pragma once
#include <string_view>

namespace sys {

// The command interpreter's file version starts like that of Windows 7 or later.
bool IsNt61OrLaterVersion(std::wstring_view versionText);

}  // namespace sys
