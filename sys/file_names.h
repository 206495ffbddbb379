// Names that Windows gives a meaning of its own, wherever they lie. No windows.h:
// the picture names and the File rule both stand on it.
#pragma once
#include <string_view>

namespace sys {

// A file name that opens a device instead of a file: CON, PRN, AUX, NUL, CONIN$,
// CONOUT$, COM and LPT with a digit or a superscript one (COM¹, LPT³), in any letter
// case, also with an extension or blanks after them ("nul.txt", "COM1 .log").
bool IsDeviceFileName(std::wstring_view name);

}  // namespace sys
