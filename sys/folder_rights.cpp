#include "sys/folder_rights.h"

#include <aclapi.h>
#include <sddl.h>

#include "sys/win_handle.h"

namespace sys {

namespace {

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
    std::wstring full = L"(A;OICI;FA;;;" + user + L")";
    if (rights == FolderRights::OwnerOnly) return L"O:" + user + L"D:P" + full;
    return L"D:P" + full + L"(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
}

}  // namespace

FolderSecurity::FolderSecurity(FolderRights rights) {
    if (rights == FolderRights::Inherited) return;
    std::wstring user = CurrentUserSid();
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
    std::wstring text = SidText(owner);
    LocalFree(descriptor);
    return text;
}

bool MakeOwnerOnly(const std::wstring& path) {
    FolderSecurity security(FolderRights::OwnerOnly);
    if (!security.Attributes()) return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(security.Attributes()->lpSecurityDescriptor, &present, &dacl, &defaulted))
        return false;
    return SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                 nullptr, dacl, nullptr) == ERROR_SUCCESS;
}

}  // namespace sys
