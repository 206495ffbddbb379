/*
 * Asks the system for an error code's message in a language it chooses, then copies the text out
 * of the buffer the system allocates and frees that buffer.
 */
#include "sys/error_text.h"

namespace sys {

std::wstring SystemErrorText(DWORD error) {
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring said = n ? std::wstring(text, n) : L"错误 " + std::to_wstring(error);
    if (text) LocalFree(text);
    while (!said.empty() && (said.back() == L'\n' || said.back() == L'\r' || said.back() == L' '))
        said.pop_back();
    return said;
}

}  // namespace sys
