#include "form/message_box.h"

namespace form {

int ShowMessage(const std::wstring& text, UINT flags, bool topMost) {
    UINT style = flags | MB_TASKMODAL | (topMost ? MB_TOPMOST : 0);
    return MessageBoxW(nullptr, text.c_str(), L"提示", style);
}

namespace {

BOOL CALLBACK EndIfMessageBox(HWND window, LPARAM) {
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    if (wcscmp(cls, L"#32770") == 0 && !GetWindow(window, GW_OWNER)) EndDialog(window, IDCANCEL);
    return TRUE;
}

}  // namespace

void EndMessageBoxes() {
    EnumThreadWindows(GetCurrentThreadId(), EndIfMessageBox, 0);
}

}  // namespace form
