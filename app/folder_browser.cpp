#include "app/folder_browser.h"

#include <shlobj.h>
#include <shlwapi.h>

namespace app {

namespace {

// The browser opens at the folder given as data; an empty text selects nothing.
int CALLBACK SelectAtStart(HWND dialog, UINT message, LPARAM, LPARAM initial) {
    if (message == BFFM_INITIALIZED) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, initial);
    return 0;
}

// The shell's own name of a place, as Explorer shows it ("回收站", "控制面板"): the
// browser does not always give it for a place that is no folder on a disk.
std::wstring ShellNameOf(LPCITEMIDLIST item) {
    SHFILEINFOW file = {};
    if (!SHGetFileInfoW(reinterpret_cast<const wchar_t*>(item), 0, &file, sizeof file,
                        SHGFI_PIDL | SHGFI_DISPLAYNAME))
        return {};
    return file.szDisplayName;
}

// A place the shell gives no name.
const wchar_t kUnnamedPlace[] = L"所选位置";

}  // namespace

download::FolderChoice BrowseForFolder(HWND owner, const std::wstring& prompt, const std::wstring& initial) {
    wchar_t displayName[MAX_PATH] = {};
    std::wstring start = PathIsDirectoryW(initial.c_str()) ? initial : std::wstring();
    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = prompt.c_str();
    info.lpfn = SelectAtStart;
    info.lParam = (LPARAM)start.c_str();
    auto item = SHBrowseForFolderW(&info);
    if (!item) return {};
    wchar_t path[MAX_PATH] = {};
    BOOL isFolder = SHGetPathFromIDListW(item, path);
    std::wstring name = displayName[0] ? std::wstring(displayName) : ShellNameOf(item);
    CoTaskMemFree(item);
    if (isFolder && path[0]) return {path, name};
    return {L"", name.empty() ? kUnnamedPlace : name};
}

}  // namespace app
