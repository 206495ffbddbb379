// Where the characters of double-byte text (GBK, or a system code page such as it)
// end, free of Windows headers: a lead byte and the byte after it are one character.
// Text that arrives in pieces (the downloader's output through a pipe) is cut only
// between characters, so no piece ends in half of one.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace sys {

// Whether a byte starts a two-byte character of the code page.
using LeadByteTest = bool (*)(unsigned char byte);

// GBK (code page 936): 0x81 to 0xFE.
bool IsGbkLeadByte(unsigned char byte);

// How many bytes from the start form whole characters: all of them, or all but a lead
// byte that ends the text with nothing after it.
size_t CompleteCharacterBytes(std::string_view bytes, LeadByteTest isLead);

// Joins the pieces of a stream so that each answer ends on a character boundary: a
// lead byte that ends one piece is kept for the next.
class CharacterCarry {
public:
    explicit CharacterCarry(LeadByteTest isLead) : isLead_(isLead) {}
    // The bytes carried from before, then the piece, less a lead byte at its end.
    std::string Take(std::string_view piece);
    const std::string& Carried() const { return carried_; }

private:
    LeadByteTest isLead_;
    std::string carried_;
};

}  // namespace sys
