// Which of an item's download addresses suits the running Windows, decided from
// plain facts so it can be checked without a Windows of each kind.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace sys {

// Reads one key of the item's catalog section; empty when absent.
using UrlReader = std::function<std::wstring(const std::wstring& key)>;

// The command interpreter's file version starts like that of Windows 7 or later.
bool IsNt61OrLaterVersion(std::wstring_view versionText);

// "x64SoftUrl" on 64-bit Windows, else "x86SoftUrl" from Windows 7 on, else "NT5SoftUrl".
const wchar_t* UrlKeyFor(bool is64, std::wstring_view versionText);

// The value of key, or of "SoftUrl" when that holds only blanks; untrimmed, maybe empty.
std::wstring ReadUrlOrFallback(const wchar_t* key, const UrlReader& readKey);

}  // namespace sys
