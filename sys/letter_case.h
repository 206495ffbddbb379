// Letter case as Windows maps it, for every script its tables know (Greek with its
// accents, all of Cyrillic, Latin beyond ASCII).
#pragma once
#include <string>

namespace sys {

// Lowers every letter of text in place; other characters stay.
void LowerLetters(std::wstring& text);

}  // namespace sys
