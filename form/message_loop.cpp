#include "form/message_loop.h"

namespace form {

namespace {

// Keys go through the window's dialog-style navigation first: Tab and Shift+Tab move
// between the controls, Enter and Esc reach the window as IDOK and IDCANCEL.
void Dispatch(MSG& msg) {
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && msg.hwnd) {
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        if (root && IsDialogMessageW(root, &msg)) return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

}  // namespace

void ProcessPendingEvents(QuitRequest* keep) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            if (keep) {
                keep->seen = true;
                keep->code = int(msg.wParam);
                continue;
            }
            PostQuitMessage(int(msg.wParam));
            return;
        }
        Dispatch(msg);
    }
}

void RunMessageLoop(HWND window) {
    MSG msg;
    while (IsWindow(window) && GetMessageW(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
}

}  // namespace form
