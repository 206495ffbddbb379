#include "sys/letter_case.h"

#include <windows.h>

namespace sys {

void LowerLetters(std::wstring& text) {
    // The system's own case table, which XP has too: no range of ours to keep up.
    if (!text.empty()) CharLowerBuffW(&text[0], DWORD(text.size()));
}

}  // namespace sys
