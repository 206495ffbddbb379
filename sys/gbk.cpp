#include "sys/gbk.h"

#include <windows.h>

namespace sys {

static const UINT kGbk = 936;

std::wstring FromGbk(std::string_view bytes) {
    if (bytes.empty()) return {};
    int n = MultiByteToWideChar(kGbk, 0, bytes.data(), (int)bytes.size(), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(kGbk, 0, bytes.data(), (int)bytes.size(), &out[0], n);
    return out;
}

std::string ToGbk(std::wstring_view text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(kGbk, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(kGbk, 0, text.data(), (int)text.size(), &out[0], n, nullptr, nullptr);
    return out;
}

}  // namespace sys
