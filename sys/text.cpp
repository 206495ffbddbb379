#include "sys/text.h"

namespace sys {

namespace {

bool IsBlankCode(wchar_t c) {
    return c >= 1 && c <= 32;
}

wchar_t UpperAscii(wchar_t c) {
    return (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c;
}

}  // namespace

bool IsBlank(std::wstring_view text) {
    for (wchar_t c : text)
        if (!IsBlankCode(c)) return false;
    return true;
}

std::wstring Trim(std::wstring_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlankCode(text[b])) ++b;
    while (e > b && IsBlankCode(text[e - 1])) --e;
    return std::wstring(text.substr(b, e - b));
}

std::wstring AsciiUpper(std::wstring_view text) {
    std::wstring out(text);
    for (auto& c : out) c = UpperAscii(c);
    return out;
}

std::wstring AsciiLower(std::wstring_view text) {
    std::wstring out(text);
    for (auto& c : out)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    return out;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

size_t FindNoCase(std::wstring_view text, std::wstring_view what, size_t from) {
    if (what.size() > text.size()) return std::wstring_view::npos;
    for (size_t i = from; i + what.size() <= text.size(); ++i)
        if (EqualsNoCase(text.substr(i, what.size()), what)) return i;
    return std::wstring_view::npos;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace sys
