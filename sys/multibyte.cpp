/*
 * Finds where whole double-byte characters end, so CharacterCarry can hold back a trailing lead
 * byte for the next piece.
 */
#include "sys/multibyte.h"

namespace sys {

bool IsGbkLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

size_t CompleteCharacterBytes(std::string_view bytes, LeadByteTest isLead) {
    size_t i = 0;
    while (i < bytes.size()) {
        size_t length = isLead((unsigned char)bytes[i]) ? 2 : 1;
        // For "A\x81" the lead byte at 1 needs bytes 1 and 2, so the answer is 1.
        if (i + length > bytes.size()) break;
        i += length;
    }
    return i;
}

std::string CharacterCarry::Take(std::string_view piece) {
    std::string text = std::move(carried_);
    text.append(piece);
    size_t whole = CompleteCharacterBytes(text, isLead_);
    carried_ = text.substr(whole);
    text.resize(whole);
    return text;
}

}  // namespace sys
