// The catalog, config.ini and the remembered download folder are GBK text on
// every Windows, whatever the system's own code page; these convert at that edge.
#pragma once
#include <string>
#include <string_view>

namespace catalog {

std::wstring FromGbk(std::string_view bytes);
std::string ToGbk(std::wstring_view text);

// Upper-cases ASCII letters only, as names in the catalog are compared.
std::wstring AsciiUpper(std::wstring_view text);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

// Text with blanks (codes 1 to 32) removed at both ends.
std::wstring Trim(std::wstring_view text);

}  // namespace catalog
