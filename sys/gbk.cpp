#include "sys/gbk.h"

#include <windows.h>

#include "sys/multibyte.h"

namespace sys {

static const UINT kGbk = 936;

size_t FromGbk(std::string_view bytes, wchar_t* out) {
    // Whole characters through the code page; a lead byte cut off at the end is "?"
    // on every Windows, as a broken pair within the text is.
    size_t whole = CompleteCharacterBytes(bytes, IsGbkLeadByte);
    size_t n = whole > 0 ? MultiByteToWideChar(kGbk, 0, bytes.data(), (int)whole, out, (int)whole) : 0;
    if (whole < bytes.size()) out[n++] = L'?';
    return n;
}

std::wstring FromGbk(std::string_view bytes) {
    std::wstring out(bytes.size(), L'\0');
    out.resize(FromGbk(bytes, &out[0]));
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
