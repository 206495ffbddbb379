// Opening a file as Explorer does, through the shell: Windows asks for administrator
// rights where the file needs them, and opens a package (.msi) or an image with the
// program registered for it.
#pragma once
#include <windows.h>

#include <string>

#include "sys/win_handle.h"

namespace download {

// What is asked of the shell.
struct ShellOpen {
    std::wstring verb;        // "open"
    std::wstring file;        // full path
    std::wstring parameters;  // as the catalog gives them; empty for none
    std::wstring directory;   // the working directory
    HWND owner;               // the window the shell's questions belong to
};

struct ShellOpened {
    DWORD error = 0;      // 0: started; ERROR_CANCELLED: the user declined
    sys::Handle process;  // the started process, when Windows names one
};

// The shell's answer, without any box of its own: what went wrong is for the caller
// to say.
ShellOpened OpenThroughShell(const ShellOpen& open);

// Tests put an opener in the shell's place (one that records what it is asked, or
// answers as a user declining Windows' question would). Answers the one replaced;
// null puts the shell back.
using ShellOpener = ShellOpened (*)(const ShellOpen& open);
ShellOpener SetShellOpener(ShellOpener opener);

// Opens the folder in Explorer, with file (a full path, or empty) selected in it
// when it is there. False when Windows could not.
bool ShowInExplorer(const std::wstring& folder, const std::wstring& file);

// Tests put a recorder in Explorer's place; as SetShellOpener.
using FolderShower = bool (*)(const std::wstring& folder, const std::wstring& file);
FolderShower SetFolderShower(FolderShower shower);

}  // namespace download
