/*
 * Picks which catalog key holds an item's download address on the running Windows, and falls back
 * to the shared "SoftUrl" key when the chosen one holds only blanks. BackupUrls then gathers
 * numbered spare addresses. Every value comes through the caller's reader, so no registry or file
 * is touched here.
 */
#include "sys/url_choice.h"

#include <algorithm>

namespace sys {

bool IsNt61OrLaterVersion(std::wstring_view versionText) {
    static const wchar_t* const kPrefixes[] = {L"6.1", L"6.2", L"6.3", L"6.4", L"10.", L"11."};
    // Only the first three characters count. "6.1.7601" gives "6.1", which matches; "5.1.2600"
    // matches no prefix.
    std::wstring_view head = versionText.substr(0, 3);
    return std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                       [&](const wchar_t* p) { return head == p; });
}

const wchar_t* UrlKeyFor(bool is64, std::wstring_view versionText) {
    // On 64-bit Windows the version is not looked at.
    if (is64) return L"x64SoftUrl";
    return IsNt61OrLaterVersion(versionText) ? L"x86SoftUrl" : L"NT5SoftUrl";
}

namespace {

bool Blank(const std::wstring& text) {
    // An empty string also counts as blank, because all_of holds on an empty range.
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= 1 && c <= 32; });
}

}  // namespace

ChosenUrl ChooseUrl(const wchar_t* key, const UrlReader& readKey) {
    std::wstring url = readKey(key);
    // Returns the key that was actually used along with its value.
    if (Blank(url)) return {L"SoftUrl", readKey(L"SoftUrl")};
    return {key, url};
}

std::wstring ReadUrlOrFallback(const wchar_t* key, const UrlReader& readKey) {
    return ChooseUrl(key, readKey).url;
}

std::vector<std::wstring> BackupUrls(const std::wstring& key, const UrlReader& readKey) {
    std::vector<std::wstring> urls;
    // Reads key_2 through key_9 in order, for example "x86SoftUrl_2", and skips the blank ones.
    for (wchar_t n = L'2'; n <= L'9'; ++n) {
        std::wstring url = readKey(key + L"_" + n);
        if (!Blank(url)) urls.push_back(url);
    }
    return urls;
}

}  // namespace sys
