/*
 * Builds and checks folder access lists. FolderSecurity turns FolderRights into an SDDL descriptor
 * for CreateDirectoryW. OnlyTrustedMayChange accepts a folder only when the owner and every allow
 * entry granting a changing right are the user, Administrators or SYSTEM. FolderWriteError probes
 * a folder with a throwaway file, and MakeOwnerOnly applies the owner-only list to an existing
 * folder.
 */
#include "sys/folder_rights.h"

#include <aclapi.h>
#include <sddl.h>

#include "sys/file_names.h"
#include "sys/win_handle.h"

namespace sys {

namespace {

// The string ConvertSidToStringSidW allocates is copied and freed; a null or unconvertible SID
// gives empty.
std::wstring SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text)) return {};
    std::wstring result(text);
    LocalFree(text);
    return result;
}

// Full control for each SID listed, handed down to everything inside; "P" keeps the
// parent's entries out.
std::wstring DescriptorText(FolderRights rights, const std::wstring& user) {
    // A allows, OICI passes the entry on to files and subfolders, FA is full file access, and BA
    // and SY are Administrators and SYSTEM.
    std::wstring full = L"(A;OICI;FA;;;" + user + L")";
    if (rights == FolderRights::OwnerOnly) return L"O:" + user + L"D:P" + full;
    return L"D:P" + full + L"(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
}

// Rights on a folder that change what it holds or who may use it.
const ACCESS_MASK kChangingRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                                    FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                    GENERIC_ALL;

// The user (SID user), Administrators or SYSTEM.
bool Trusted(PSID sid, const std::wstring& user) {
    if (!sid || !IsValidSid(sid)) return false;
    return IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid) ||
           (!user.empty() && SidText(sid) == user);
}

// The folder's volume keeps access lists (FAT does not).
bool VolumeKeepsRights(const std::wstring& path) {
    wchar_t root[MAX_PATH + 1] = {};
    DWORD flags = 0;
    if (!GetVolumePathNameW(path.c_str(), root, MAX_PATH + 1) ||
        !GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
        return true;  // unknown: the rights themselves decide
    return (flags & FILE_PERSISTENT_ACLS) != 0;
}

bool OnlyTrustedAllowed(PACL dacl, const std::wstring& user) {
    if (!dacl) return false;  // no list at all: everyone may do anything
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* ace = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace))) return false;
        if (ace->AceFlags & INHERIT_ONLY_ACE) continue;  // for what is made inside, not the folder
        // A deny entry only takes rights away, so it never lets an untrusted SID change the
        // folder.
        if (ace->AceType == ACCESS_DENIED_ACE_TYPE) continue;
        if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE) return false;  // a kind not looked into
        auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace);
        // An untrusted SID may still be allowed to read or run; only the bits in kChangingRights,
        // generic ones included, reject the list.
        if ((allowed->Mask & kChangingRights) && !Trusted(&allowed->SidStart, user)) return false;
    }
    return true;
}

}  // namespace

FolderSecurity::FolderSecurity(FolderRights rights) {
    // Inherited leaves descriptor_ null, so Attributes() is null and the new folder takes its
    // parent's rights.
    if (rights == FolderRights::Inherited) return;
    std::wstring user = CurrentUserSid();
    // Without the user's SID no descriptor is built, and EnsureDirectory then refuses rather than
    // fall back to inherited rights.
    if (user.empty()) return;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(DescriptorText(rights, user).c_str(),
                                                              SDDL_REVISION_1, &descriptor_, nullptr))
        descriptor_ = nullptr;
    attributes_ = {sizeof attributes_, descriptor_, FALSE};
}

FolderSecurity::~FolderSecurity() {
    if (descriptor_) LocalFree(descriptor_);
}

std::wstring CurrentUserSid() {
    Handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.out())) return {};
    // Room for TOKEN_USER and the largest SID, so one call fills it; the SID it points to lies
    // inside this buffer.
    BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    if (!GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size)) return {};
    return SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

std::wstring FolderOwnerSid(const std::wstring& path) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                              &owner, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    // owner points into descriptor, so its text is taken before the descriptor is freed.
    std::wstring text = SidText(owner);
    LocalFree(descriptor);
    return text;
}

bool OnlyTrustedMayChange(const std::wstring& path) {
    if (!VolumeKeepsRights(path)) return true;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    bool trusted = OnlyTrustedMayChange(descriptor, CurrentUserSid());
    LocalFree(descriptor);
    return trusted;
}

bool OnlyTrustedMayChange(PSECURITY_DESCRIPTOR descriptor, const std::wstring& user) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted))
        return false;
    // present is false when there is no DACL at all, which lets everyone in, so that fails too.
    return Trusted(owner, user) && present && OnlyTrustedAllowed(dacl, user);
}

unsigned long FolderWriteError(const std::wstring& folder) {
    // ERROR_FILE_EXISTS starts the loop, and only a name clash tries again, up to eight names; any
    // other result, success or error, ends it.
    DWORD error = ERROR_FILE_EXISTS;
    // A name nobody else uses; the file goes again as its handle closes.
    for (DWORD tries = 0; tries < 8 && error == ERROR_FILE_EXISTS; ++tries) {
        std::wstring probe = JoinPath(folder, L"kq-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                                  std::to_wstring(GetTickCount() + tries) + L".tmp");
        FileHandle file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        // FILE_FLAG_DELETE_ON_CLOSE removes the probe when the FileHandle closes it at the end of
        // each pass.
        error = file ? ERROR_SUCCESS : GetLastError();
    }
    return error;
}

std::wstring CurrentUserName() {
    wchar_t name[257] = {};
    DWORD size = 257;
    return GetUserNameW(name, &size) ? std::wstring(name) : std::wstring();
}

bool MakeOwnerOnly(const std::wstring& path) {
    FolderSecurity security(FolderRights::OwnerOnly);
    if (!security.Attributes()) return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    // The DACL lies inside the descriptor that security owns, so security must live past the
    // SetNamedSecurityInfoW call.
    if (!GetSecurityDescriptorDacl(security.Attributes()->lpSecurityDescriptor, &present, &dacl, &defaulted))
        return false;
    // PROTECTED_DACL_SECURITY_INFORMATION cuts off the parent's entries; only the DACL is written,
    // so the owner stays as it was.
    return SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                 nullptr, dacl, nullptr) == ERROR_SUCCESS;
}

}  // namespace sys
