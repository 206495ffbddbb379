#include "sys/url_choice.h"

#include <algorithm>

namespace sys {

bool IsNt61OrLaterVersion(std::wstring_view versionText) {
    static const wchar_t* const kPrefixes[] = {L"6.1", L"6.2", L"6.3", L"6.4", L"10.", L"11."};
    std::wstring_view head = versionText.substr(0, 3);
    return std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                       [&](const wchar_t* p) { return head == p; });
}

const wchar_t* UrlKeyFor(bool is64, std::wstring_view versionText) {
    if (is64) return L"x64SoftUrl";
    return IsNt61OrLaterVersion(versionText) ? L"x86SoftUrl" : L"NT5SoftUrl";
}

std::wstring ReadUrlOrFallback(const wchar_t* key, const UrlReader& readKey) {
    std::wstring url = readKey(key);
    bool blank = std::all_of(url.begin(), url.end(), [](wchar_t c) { return c >= 1 && c <= 32; });
    return blank ? readKey(L"SoftUrl") : url;
}

}  // namespace sys
