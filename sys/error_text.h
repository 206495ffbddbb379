// The system's own words for an error code.
#pragma once
#include <windows.h>

#include <string>

namespace sys {

// Without the line break the system ends it with; "错误 <code>" when it has none.
std::wstring SystemErrorText(DWORD error);

}  // namespace sys
