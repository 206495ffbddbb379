#include "sys/gbk.h"

#include <windows.h>

#include "sys/multibyte.h"

namespace sys {

static const UINT kGbk = 936;

std::wstring FromGbk(std::string_view bytes) {
    // Whole characters through the code page; a lead byte cut off at the end is "?"
    // on every Windows, as a broken pair within the text is.
    size_t whole = CompleteCharacterBytes(bytes, IsGbkLeadByte);
    std::wstring out;
    if (whole > 0) {
        // A byte gives at most one character: one call, into room for all of them.
        out.resize(whole);
        out.resize(MultiByteToWideChar(kGbk, 0, bytes.data(), (int)whole, &out[0], (int)whole));
    }
    if (whole < bytes.size()) out += L'?';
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
