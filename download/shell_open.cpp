#include "download/shell_open.h"

#include <shellapi.h>

namespace download {

namespace {

ShellOpened AskTheShell(const ShellOpen& open) {
    SHELLEXECUTEINFOW info = {sizeof info};
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = open.owner;
    info.lpVerb = open.verb.c_str();
    info.lpFile = open.file.c_str();
    info.lpParameters = open.parameters.empty() ? nullptr : open.parameters.c_str();
    info.lpDirectory = open.directory.empty() ? nullptr : open.directory.c_str();
    info.nShow = SW_SHOWNORMAL;
    ShellOpened opened;
    if (ShellExecuteExW(&info)) {
        opened.process.reset(info.hProcess);
        return opened;
    }
    // The shell's own code (SE_ERR_FNF, ...; most are the system's of the same number)
    // where it left none; a file of a kind no program is registered for is said so
    // (Wine calls it a bad EXE format).
    INT_PTR shellCode = reinterpret_cast<INT_PTR>(info.hInstApp);
    opened.error = GetLastError() ? GetLastError() : DWORD(shellCode);
    if (shellCode == SE_ERR_NOASSOC) opened.error = ERROR_NO_ASSOCIATION;
    return opened;
}

ShellOpener opener = AskTheShell;

}  // namespace

ShellOpened OpenThroughShell(const ShellOpen& open) {
    return opener(open);
}

ShellOpener SetShellOpener(ShellOpener replacement) {
    ShellOpener previous = opener;
    opener = replacement ? replacement : AskTheShell;
    return previous;
}

}  // namespace download
