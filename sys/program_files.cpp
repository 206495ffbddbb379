/*
 * Finds the program's own path and the Windows directory, and settles on one private work folder.
 * WorkDirectory picks the folder's name through ChooseWorkDirectory. Its claim step,
 * ClaimPrivateFolder, creates the folder with owner-only rights, or accepts an existing one only
 * after PrivateFolderUsable checks it.
 */
#include "sys/program_files.h"

#include <windows.h>
#include <wincrypt.h>

#include "sys/folder_rights.h"

namespace sys {

std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, &path[0], (DWORD)path.size());
        // A result equal to the buffer size means the path was cut, so the buffer doubles (260,
        // 520, ...) until it fits.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring ProgramDirectory() {
    std::wstring path = ProgramPath();
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring WindowsDirectory() {
    wchar_t buf[MAX_PATH] = {};
    UINT n = GetWindowsDirectoryW(buf, MAX_PATH);
    std::wstring dir(buf, n < MAX_PATH ? n : 0);
    if (!dir.empty() && dir.back() == L'\\') dir.pop_back();
    return dir;
}

namespace {

// The user's temporary folder with its trailing backslash, however long; empty
// without one.
std::wstring TempFolder() {
    std::wstring temp(MAX_PATH + 1, L'\0');
    DWORD n = GetTempPathW(DWORD(temp.size()), &temp[0]);
    // When the buffer is too small the call answers the size it needs, counting the ending zero,
    // so one retry with that size is made.
    if (n > temp.size()) {
        temp.resize(n);
        n = GetTempPathW(DWORD(temp.size()), &temp[0]);
    }
    // If the call failed, or the path is still too long after the retry, there is no folder.
    if (n == 0 || n > temp.size()) return {};
    temp.resize(n);
    if (temp.back() != L'\\') temp += L'\\';
    return temp;
}

std::wstring RandomSuffix() {
    unsigned char bytes[6] = {};
    HCRYPTPROV provider = 0;
    if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        CryptGenRandom(provider, sizeof bytes, bytes);
        CryptReleaseContext(provider, 0);
    }
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    for (unsigned char b : bytes) {
        // Each byte gives two lowercase hex digits (0x3A gives "3a"), so six bytes make a
        // 12-character suffix.
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

}  // namespace

bool PrivateFolderUsable(unsigned long attributes, const std::wstring& owner, const std::wstring& user) {
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    return !user.empty() && owner == user;
}

bool ClaimPrivateFolder(const std::wstring& path) {
    FolderSecurity security(FolderRights::OwnerOnly);
    if (!security.Attributes()) return false;
    if (CreateDirectoryW(path.c_str(), security.Attributes())) return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    // An existing folder gets owner-only rights only after its ownership is checked, so a folder
    // another account made first is refused, not adopted.
    return PrivateFolderUsable(GetFileAttributesW(path.c_str()), FolderOwnerSid(path), CurrentUserSid()) &&
           MakeOwnerOnly(path);
}

std::wstring ChooseWorkDirectory(const std::wstring& base,
                                 const std::function<bool(const std::wstring&)>& claim) {
    if (claim(base)) return base;
    for (int n = 2; n <= 9; ++n) {
        std::wstring name = base + L"-" + std::to_wstring(n);
        if (claim(name)) return name;
    }
    std::wstring name;
    for (int tries = 0; tries < 8; ++tries) {
        name = base + L"-" + RandomSuffix();
        if (claim(name)) break;
    }
    return name;
}

std::wstring WorkDirectory() {
    // Chosen once, on the first call; later calls return the same path.
    static const std::wstring directory =
        ChooseWorkDirectory(TempFolder() + L"KorvelQuillbox", ClaimPrivateFolder);
    return directory;
}

}  // namespace sys
