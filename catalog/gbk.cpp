/*
 * Converts between GBK bytes and wide text through Windows' code page 936 and offers the
 * ASCII-only case folding and trimming used on catalog text.
 */
#include "catalog/gbk.h"

#include <windows.h>

namespace catalog {

static const UINT kGbk = 936;

std::wstring FromGbk(std::string_view bytes) {
    if (bytes.empty()) return {};
    // First call only measures the wide length; the second fills a string of exactly that size.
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

std::wstring AsciiUpper(std::wstring_view text) {
    std::wstring out(text);
    for (auto& c : out)
        if (c >= L'a' && c <= L'z') c = (wchar_t)(c - L'a' + L'A');
    return out;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    // The size test settles unequal lengths without building either upper-cased copy.
    return a.size() == b.size() && AsciiUpper(a) == AsciiUpper(b);
}

std::wstring Trim(std::wstring_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] >= 1 && text[b] <= 32) ++b;
    while (e > b && text[e - 1] >= 1 && text[e - 1] <= 32) --e;
    return std::wstring(text.substr(b, e - b));
}

}  // namespace catalog
