/*
 * Copies UTF-16 text into a zero-terminated buffer and back; a null text becomes empty.
 */
#include "draw/text_convert.h"

namespace draw {

std::vector<wchar_t> TextToWide(const std::wstring& text) {
    std::vector<wchar_t> wide(text.begin(), text.end());
    wide.push_back(L'\0');
    return wide;
}

std::wstring WideToOemText(const wchar_t* text) {
    return text ? std::wstring(text) : std::wstring();
}

}  // namespace draw
