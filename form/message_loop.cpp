#include "form/message_loop.h"

#include "form/form.h"

namespace form {

namespace {

// Input that would set something going: a key, a press of a mouse button.
bool IsAction(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || message == WM_LBUTTONDOWN ||
           message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK ||
           message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK;
}

// A control that is not shown does nothing: one of a page that gave way to another (the
// list while a download runs) gets no key or press queued for it before, or sent to it
// since. Releases and moves still pass, so no capture is left held.
//
// Keys go through the window's dialog-style navigation first: Tab and Shift+Tab move
// between the controls, Enter and Esc reach the window as IDOK and IDCANCEL. A key
// pressed shows the window's focus marks, as Windows does once the keyboard is used:
// whoever works with the keys sees where they are, from the first key on.
void Dispatch(MSG& msg) {
    if (msg.hwnd && !IsWindowVisible(msg.hwnd)) {
        if (IsAction(msg.message) && GetParent(msg.hwnd)) return;
    } else if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && msg.hwnd) {
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        if (root && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
            (SendMessageW(root, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS))
            SendMessageW(root, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        // The window's own keys (Ctrl+F, F5) come before the control's.
        if (root && msg.message == WM_KEYDOWN && SendMessageW(root, kMsgKey, msg.wParam, 0) == 1) return;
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

namespace {

struct OffThreadWork {
    const std::function<void(const volatile LONG& stop)>* work;
    volatile LONG stop;
};

DWORD WINAPI RunWork(void* param) {
    auto* w = static_cast<OffThreadWork*>(param);
    try {
        (*w->work)(w->stop);
    } catch (...) {
        // The work is left undone; what it was to answer stays empty.
    }
    return 0;
}

}  // namespace

void RunKeepingWindowsAlive(const std::function<void(const volatile LONG& stop)>& work,
                            const std::function<bool()>& stillWanted) {
    OffThreadWork w{&work, 0};
    HANDLE thread = CreateThread(nullptr, 0, RunWork, &w, 0, nullptr);
    if (!thread) {
        work(w.stop);
        return;
    }
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        ProcessPendingEvents();
        if (stillWanted && !stillWanted()) InterlockedExchange(&w.stop, 1);
    }
    CloseHandle(thread);
}

}  // namespace form
