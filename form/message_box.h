// The program's message boxes: caption "提示", no owner, task-modal; top-most
// unless the caller leaves it out.
#pragma once
#include <windows.h>

#include <string>

namespace form {

// flags: the button and icon flags (MB_OK | MB_ICONERROR, MB_YESNO | MB_ICONWARNING, ...).
// Answers the button pressed (IDOK, IDYES, IDNO, ...). The control that had the
// keyboard has it again afterwards.
int ShowMessage(const std::wstring& text, UINT flags, bool topMost = true);

// Ends the message boxes this thread has open, as if cancelled: they have no owner,
// so they outlive the window they speak for unless ended.
void EndMessageBoxes();

}  // namespace form
