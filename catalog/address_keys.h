// Which of an item's download addresses (its catalog keys SoftUrl, x64SoftUrl,
// x86SoftUrl, NT5SoftUrl and their numbered backups) suits the running Windows,
// decided from plain facts so it can be checked without a Windows of each kind.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace catalog {

// Reads one key of the item's catalog section; empty when absent.
using UrlReader = std::function<std::wstring(const std::wstring& key)>;

// Each address key and the key of the digest of its file: SHA256 belongs to SoftUrl, and
// an address's backups (<key>_2 ...) serve the same file, so they share its digest.
struct AddressKey {
    const wchar_t* address;
    const wchar_t* digest;
};
extern const AddressKey kAddressKeys[4];  // in the order the program falls back through them

// The digest key of an address key ("x64SoftUrl" -> "x64SHA256"); SHA256 for any other.
const wchar_t* DigestKeyOf(std::wstring_view addressKey);

// "x64SoftUrl" on 64-bit Windows, else "x86SoftUrl" from Windows 7 on, else "NT5SoftUrl".
const wchar_t* UrlKeyFor(bool is64, std::wstring_view versionText);

// An item's address as chosen: the key it was read from, and its value.
struct ChosenUrl {
    std::wstring key;
    std::wstring url;
};

// key and its value, or "SoftUrl" and its value when key's holds only blanks; the
// value untrimmed, maybe empty.
ChosenUrl ChooseUrl(const wchar_t* key, const UrlReader& readKey);

// The value of key, or of "SoftUrl" when that holds only blanks; untrimmed, maybe empty.
std::wstring ReadUrlOrFallback(const wchar_t* key, const UrlReader& readKey);

// The backup addresses of an address key, for the same file: the values of key_2 to
// key_9 that are not blank, in that order, untrimmed.
std::vector<std::wstring> BackupUrls(const std::wstring& key, const UrlReader& readKey);

// The item's download address for the running Windows (see UrlKeyFor), read through
// readKey, with the key it was read from, whose backups (BackupUrls) go with it; the
// address is empty when the item has none. Asks Windows (download_key.cpp).
ChosenUrl ResolveDownloadKey(const UrlReader& readKey);

}  // namespace catalog
