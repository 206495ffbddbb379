// Access lists of the folders the program makes: a download folder that only the
// user, Administrators and SYSTEM may use, and a work folder of the user's alone.
#pragma once
#include <windows.h>

#include <string>

#include "sys/ensure_directory.h"

namespace sys {

// Security attributes that give a new folder the rights asked for; null attributes
// (the parent's rights) for Inherited, or when they cannot be built.
class FolderSecurity {
public:
    explicit FolderSecurity(FolderRights rights);
    ~FolderSecurity();
    FolderSecurity(const FolderSecurity&) = delete;
    FolderSecurity& operator=(const FolderSecurity&) = delete;
    SECURITY_ATTRIBUTES* Attributes() { return descriptor_ ? &attributes_ : nullptr; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_ = {};
};

// The SID of the user this process runs as, in its "S-1-..." form; empty when unknown.
std::wstring CurrentUserSid();

// The folder's owner in its "S-1-..." form; empty when it cannot be read.
std::wstring FolderOwnerSid(const std::wstring& path);

// Gives a folder the user already owns the user-only access list, for it and what
// it holds. False when that cannot be done.
bool MakeOwnerOnly(const std::wstring& path);

// Nobody but the user, Administrators and SYSTEM can change what the folder holds: one
// of them owns it, and its access list lets nobody else write to it, add files or
// folders to it, delete or rename it, or change its rights. False when that cannot be
// read (a file system without rights, such as FAT, answers true: there is nobody to ask).
bool OnlyTrustedMayChange(const std::wstring& path);
// The same rule over a folder's owner and access list; user is the user's SID ("S-1-...").
bool OnlyTrustedMayChange(PSECURITY_DESCRIPTOR descriptor, const std::wstring& user);

// Writes a file of its own inside the folder and removes it again: 0 when that works,
// else the system's error.
unsigned long FolderWriteError(const std::wstring& folder);

// The user's account name; empty when unknown.
std::wstring CurrentUserName();

}  // namespace sys
