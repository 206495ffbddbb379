#include "form/message_box.h"

namespace form {

// The box has no owner, so when it goes Windows need not make the window it spoke
// for active again: the keyboard goes back where it was, as after a dialog box.
int ShowMessage(const std::wstring& text, UINT flags, bool topMost) {
    UINT style = flags | MB_TASKMODAL | (topMost ? MB_TOPMOST : 0);
    HWND focus = GetFocus();
    int answer = MessageBoxW(nullptr, text.c_str(), L"提示", style);
    if (focus && IsWindow(focus) && IsWindowVisible(focus) && IsWindowEnabled(focus)) {
        SetForegroundWindow(GetAncestor(focus, GA_ROOT));
        SetFocus(focus);
    }
    return answer;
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
