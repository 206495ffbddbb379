// Small text helpers for the downloader's rules, free of Windows headers so the
// rules can be built and checked anywhere.
#pragma once
#include <string>
#include <string_view>

namespace download {

// Blanks are the codes 1 to 32, as the catalog counts them.
bool IsBlank(std::wstring_view text);
std::wstring TrimBlanks(std::wstring_view text);

// Position of what in text at or after from, comparing ASCII letters without
// regard to case; npos when absent.
size_t FindNoCase(std::wstring_view text, std::wstring_view what, size_t from = 0);
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix);

}  // namespace download
