/*
 * Chooses the catalog key of an item's download address for the running Windows, then reads its
 * value and numbered backups through a reader the caller supplies. When the chosen key holds only
 * blanks, it falls back to SoftUrl.
 */
#include "catalog/address_keys.h"

#include <algorithm>

#include "sys/windows_version.h"

namespace catalog {

const AddressKey kAddressKeys[4] = {{L"SoftUrl", L"SHA256"},
                                    {L"x64SoftUrl", L"x64SHA256"},
                                    {L"x86SoftUrl", L"x86SHA256"},
                                    {L"NT5SoftUrl", L"NT5SHA256"}};

const wchar_t* DigestKeyOf(std::wstring_view addressKey) {
    for (const AddressKey& k : kAddressKeys)
        if (addressKey == k.address) return k.digest;
    return L"SHA256";
}

const wchar_t* UrlKeyFor(bool is64, std::wstring_view versionText) {
    if (is64) return L"x64SoftUrl";
    return sys::IsNt61OrLaterVersion(versionText) ? L"x86SoftUrl" : L"NT5SoftUrl";
}

namespace {

bool Blank(const std::wstring& text) {
    // Characters 1 to 32 count as blank, so an empty value is blank too; a NUL character is not.
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= 1 && c <= 32; });
}

}  // namespace

ChosenUrl ChooseUrl(const wchar_t* key, const UrlReader& readKey) {
    std::wstring url = readKey(key);
    // The SoftUrl value is returned as read, so it may itself be blank or empty.
    if (Blank(url)) return {L"SoftUrl", readKey(L"SoftUrl")};
    return {key, url};
}

std::wstring ReadUrlOrFallback(const wchar_t* key, const UrlReader& readKey) {
    return ChooseUrl(key, readKey).url;
}

std::vector<std::wstring> BackupUrls(const std::wstring& key, const UrlReader& readKey) {
    std::vector<std::wstring> urls;
    // Only the single digits 2 to 9 are tried, eight reads per key; a blank _3 does not stop _4
    // and later ones from being read.
    for (wchar_t n = L'2'; n <= L'9'; ++n) {
        std::wstring url = readKey(key + L"_" + n);
        if (!Blank(url)) urls.push_back(url);
    }
    return urls;
}

}  // namespace catalog
