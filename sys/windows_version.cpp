/*
 * Tells Windows 7 or later apart by the version text's first three characters: "10.0.19041"
 * matches, "5.1.2600" doesn't.
 */
#include "sys/windows_version.h"

#include <algorithm>
#include <iterator>

namespace sys {

bool IsNt61OrLaterVersion(std::wstring_view versionText) {
    static const wchar_t* const kPrefixes[] = {L"6.1", L"6.2", L"6.3", L"6.4", L"10.", L"11."};
    std::wstring_view head = versionText.substr(0, 3);
    return std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                       [&](const wchar_t* p) { return head == p; });
}

}  // namespace sys
