/*
 * Text helpers treat the codes 1 to 32 as blanks and fold only the ASCII letters A to Z when
 * comparing, so every other character must match exactly.
 */
#include "download/plain_text.h"

namespace download {

namespace {

bool IsBlankCode(wchar_t c) {
    // Code 0 is not a blank, so a text holding a NUL is not blank.
    return c >= 1 && c <= 32;
}

wchar_t FoldAscii(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c;
}

bool SameNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

}  // namespace

// An empty text counts as blank.
bool IsBlank(std::wstring_view text) {
    for (wchar_t c : text)
        if (!IsBlankCode(c)) return false;
    return true;
}

// An all-blank text trims to an empty string, because the second loop stops at b.
std::wstring TrimBlanks(std::wstring_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlankCode(text[b])) ++b;
    while (e > b && IsBlankCode(text[e - 1])) --e;
    return std::wstring(text.substr(b, e - b));
}

size_t FindNoCase(std::wstring_view text, std::wstring_view what, size_t from) {
    // If from lies past the last place where what could start, the loop never runs and the answer
    // is npos.
    if (what.size() > text.size()) return std::wstring_view::npos;
    for (size_t i = from; i + what.size() <= text.size(); ++i)
        if (SameNoCase(text.substr(i, what.size()), what)) return i;
    return std::wstring_view::npos;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && SameNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace download
