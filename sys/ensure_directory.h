// Creates every missing level of a directory path.
#pragma once
#include <string>
#include <vector>

namespace sys {

// Who may use the folders a creation makes (folders that were there keep theirs).
enum class FolderRights {
    Inherited,                 // what the parent folder hands down
    UserAdministratorsSystem,  // the user, Administrators and SYSTEM; nothing from the parent
    OwnerOnly,                 // the user alone, who also owns them
};

// The paths EnsureDirectory checks, in order: "D:\A\B" gives D:\A and D:\A\B.
std::vector<std::wstring> DirectoryLevels(const std::wstring& path);

// True when every level of the path exists afterwards.
bool EnsureDirectory(const std::wstring& path, FolderRights rights = FolderRights::Inherited);

}  // namespace sys
