// The catalog, config.ini and the remembered download folder are GBK text on
// every Windows, whatever the system's own code page; these convert at that edge.
#pragma once
#include <string>
#include <string_view>

namespace sys {

std::wstring FromGbk(std::string_view bytes);
// The same into out, which has room for bytes.size() characters (a byte gives at most
// one); answers the characters written.
size_t FromGbk(std::string_view bytes, wchar_t* out);
std::string ToGbk(std::wstring_view text);

}  // namespace sys
