// Small text helpers free of Windows headers, so the rules built on them can be
// checked anywhere. Blanks are the codes 1 to 32, as the catalog counts them;
// names compare their ASCII letters without regard to case.
#pragma once
#include <string>
#include <string_view>

namespace sys {

bool IsBlank(std::wstring_view text);
// Text with blanks removed at both ends.
std::wstring Trim(std::wstring_view text);

// Upper-cases ASCII letters only, as names in the catalog are compared.
std::wstring AsciiUpper(std::wstring_view text);
std::wstring AsciiLower(std::wstring_view text);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

// Position of what in text at or after from, comparing ASCII letters without
// regard to case; npos when absent.
size_t FindNoCase(std::wstring_view text, std::wstring_view what, size_t from = 0);
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix);

}  // namespace sys
