/*
 * Creates a directory path level by level. DirectoryLevels turns the path into its prefixes from
 * the root outward. EnsureDirectory skips each prefix that already exists, creates the others
 * through CreateLevels with the attributes FolderSecurity builds, and stops at the first level
 * that is still missing afterwards.
 */
#include "sys/ensure_directory.h"

#include <windows.h>
#include <shlwapi.h>

#include "sys/folder_rights.h"

namespace sys {

namespace {

// A bare drive letter or "D:" becomes the root "D:\", a path without a colon gets a leading "\",
// and every result ends in "\": "D:\A\B" gives "D:\A\B\", and "" gives "\".
std::wstring Normalise(std::wstring path) {
    bool hasColon = path.find(L':') != std::wstring::npos;
    if (hasColon && path.size() == 2)
        path += L"\\";
    else if (path.size() == 1)
        path += L":\\";
    else if (!hasColon && (path.empty() || path[0] != L'\\'))
        path = L"\\" + path;
    if (path.empty() || path.back() != L'\\') path += L"\\";
    return path;
}

size_t PartCount(const std::wstring& path) {
    size_t n = 1;
    for (wchar_t c : path)
        if (c == L'\\') ++n;
    return n;
}

bool IsDirectory(const std::wstring& path) {
    return PathIsDirectoryW(path.c_str()) == FILE_ATTRIBUTE_DIRECTORY;
}

// Creates the path level by level, as far as it can.
void CreateLevels(const std::wstring& path, SECURITY_ATTRIBUTES* security) {
    for (size_t i = path.find(L'\\'); i != std::wstring::npos; i = path.find(L'\\', i + 1)) {
        if (i == path.find(L'\\')) continue;  // nothing to create before the first backslash
        CreateDirectoryW(path.substr(0, i).c_str(), security);
    }
    CreateDirectoryW(path.c_str(), security);
}

}  // namespace

std::vector<std::wstring> DirectoryLevels(const std::wstring& original) {
    std::wstring path = Normalise(original);
    // A root alone, such as "D:\" with its two parts, is its own single level.
    if (PartCount(path) <= 2) return {path};
    std::wstring collapsed;
    for (wchar_t c : path)
        if (!(c == L'\\' && !collapsed.empty() && collapsed.back() == L'\\')) collapsed += c;
    std::vector<std::wstring> levels;
    size_t first = collapsed.find(L'\\');
    // Doubled backslashes are dropped first, so "D:\A\\B" still gives D:\A and D:\A\B; each
    // backslash after the first ends one level.
    for (size_t i = collapsed.find(L'\\', first + 1); i != std::wstring::npos;
         i = collapsed.find(L'\\', i + 1))
        levels.push_back(collapsed.substr(0, i));
    return levels;
}

bool EnsureDirectory(const std::wstring& path, FolderRights rights) {
    FolderSecurity security(rights);
    if (rights != FolderRights::Inherited && !security.Attributes()) return false;  // never looser than asked
    for (const std::wstring& level : DirectoryLevels(path)) {
        if (IsDirectory(level)) continue;
        CreateLevels(level, security.Attributes());
        // CreateDirectoryW failures are not read; only whether the level is now a directory
        // decides.
        if (!IsDirectory(level)) return false;
    }
    return true;
}

}  // namespace sys
