#include "download/shell_open.h"

#include <shellapi.h>
#include <shlobj.h>

#include "sys/file_bytes.h"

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

// The file selected where Windows can (XP and later); the folder alone otherwise.
bool ShowThroughExplorer(const std::wstring& folder, const std::wstring& file) {
    if (!file.empty() && sys::FileExists(file)) {
        PIDLIST_ABSOLUTE item = ILCreateFromPathW(file.c_str());
        if (item) {
            HRESULT shown = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
            ILFree(item);
            if (SUCCEEDED(shown)) return true;
        }
    }
    SHELLEXECUTEINFOW info = {sizeof info};
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

FolderShower shower = ShowThroughExplorer;

}  // namespace

bool ShowInExplorer(const std::wstring& folder, const std::wstring& file) {
    return shower(folder, file);
}

FolderShower SetFolderShower(FolderShower replacement) {
    FolderShower previous = shower;
    shower = replacement ? replacement : ShowThroughExplorer;
    return previous;
}

ShellOpened OpenThroughShell(const ShellOpen& open) {
    return opener(open);
}

ShellOpener SetShellOpener(ShellOpener replacement) {
    ShellOpener previous = opener;
    opener = replacement ? replacement : AskTheShell;
    return previous;
}

}  // namespace download
