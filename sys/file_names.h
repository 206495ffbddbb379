// Names that Windows gives a meaning of its own, wherever they lie, and the paths
// names make in a folder. No windows.h: the picture names and the File rule both stand
// on it.
#pragma once
#include <string>
#include <string_view>

namespace sys {

// A file name that opens a device instead of a file: CON, PRN, AUX, NUL, CONIN$,
// CONOUT$, COM and LPT with a digit or a superscript one (COM¹, LPT³), in any letter
// case, also with an extension or blanks after them ("nul.txt", "COM1 .log").
bool IsDeviceFileName(std::wstring_view name);

// name in folder: one "\" between them, none added after a folder that ends with one
// (a drive's root, "D:\"). An empty folder gives "\name", the current drive's root.
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

}  // namespace sys
