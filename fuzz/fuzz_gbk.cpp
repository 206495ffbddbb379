// Double-byte text cut into pieces: the pieces joined are the text, each cut lies
// between characters, and Linux's own GBK codec, where it takes the text, decodes
// the pieces one by one to what it decodes from the whole.
#include <iconv.h>

#include "fuzz/fuzz_input.h"
#include "sys/multibyte.h"

namespace {

// UTF-32 of GBK bytes; false when the codec refuses them.
bool Decode(iconv_t codec, const std::string& bytes, std::u32string& out) {
    iconv(codec, nullptr, nullptr, nullptr, nullptr);
    std::string in = bytes;
    std::u32string buffer(bytes.size() + 1, U'\0');
    char* src = &in[0];
    size_t srcLeft = in.size();
    char* dst = reinterpret_cast<char*>(&buffer[0]);
    size_t dstLeft = buffer.size() * sizeof(char32_t);
    if (iconv(codec, &src, &srcLeft, &dst, &dstLeft) == (size_t)-1) return false;
    buffer.resize(buffer.size() - dstLeft / sizeof(char32_t));
    out += buffer;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static iconv_t codec = iconv_open("UTF-32LE", "GBK");
    fuzz::Input in(data, size);
    std::string cuts = in.Bytes(16);
    std::string text = in.Rest();

    size_t whole = sys::CompleteCharacterBytes(text, sys::IsGbkLeadByte);
    FUZZ_CHECK(whole <= text.size() && whole + 1 >= text.size());
    if (whole < text.size()) FUZZ_CHECK(sys::IsGbkLeadByte((unsigned char)text.back()));

    sys::CharacterCarry carry(sys::IsGbkLeadByte);
    std::string joined;
    std::vector<std::string> pieces;
    size_t at = 0;
    for (unsigned char c : cuts) {
        size_t next = std::min(text.size(), at + c % 9);
        std::string piece = carry.Take(std::string_view(text).substr(at, next - at));
        joined += piece;
        pieces.push_back(piece);
        at = next;
        // What has been handed on ends where the whole text has a character boundary.
        FUZZ_CHECK(joined.size() == sys::CompleteCharacterBytes(text.substr(0, at), sys::IsGbkLeadByte));
    }
    pieces.push_back(carry.Take(std::string_view(text).substr(at)));
    joined += pieces.back();
    FUZZ_CHECK(joined + carry.Carried() == text && joined.size() == whole);

    std::u32string reference, byPieces;
    if (!Decode(codec, text.substr(0, whole), reference)) return 0;
    for (const std::string& piece : pieces) FUZZ_CHECK(Decode(codec, piece, byPieces));
    FUZZ_CHECK(byPieces == reference);
    return 0;
}
