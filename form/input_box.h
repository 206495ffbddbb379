// A small modal box that asks for one line of text.
#pragma once
#include <windows.h>

#include <string>

namespace form {

// Answers false when the user cancels. masked shows the typed characters as dots.
bool AskText(HWND owner, const std::wstring& prompt, const std::wstring& title, bool masked,
             std::wstring& text);

}  // namespace form
