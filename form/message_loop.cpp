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

// Sees every message taken from the thread's queue, by this pump or by any other loop
// (a control tracking the mouse, a message box): a key or press for a control that is
// not shown becomes nothing.
LRESULT CALLBACK DropInputOfHiddenControls(int code, WPARAM removing, LPARAM message) {
    auto* msg = reinterpret_cast<MSG*>(message);
    if (code == HC_ACTION && removing == PM_REMOVE && IsAction(msg->message) && msg->hwnd &&
        (GetWindowLongW(msg->hwnd, GWL_STYLE) & WS_CHILD) && !IsWindowVisible(msg->hwnd))
        msg->message = WM_NULL;
    return CallNextHookEx(nullptr, code, removing, message);
}

// Keys go through the window's dialog-style navigation first: Tab and Shift+Tab move
// between the controls, Enter and Esc reach the window as IDOK and IDCANCEL. A key
// meant for a control that has been hidden meanwhile skips it: the navigation's search
// for a mnemonic looks only through what is shown, and under Wine it never stops
// looking for a control it cannot find again.
//
// A key pressed shows the window's focus marks, as Windows does once the keyboard is
// used: whoever works with the keys sees where they are, from the first key on.
void Dispatch(MSG& msg) {
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && msg.hwnd && IsWindowVisible(msg.hwnd)) {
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

// The windows of the holds alive on this thread, the latest last.
thread_local std::vector<std::vector<HWND>> holds;

// A key or a press for a held window. The pointer's moves pass: they set nothing going,
// and would keep a click on another control (the tree) waiting behind them.
bool Held(const MSG& msg) {
    if (msg.message == WM_MOUSEMOVE) return false;
    for (const std::vector<HWND>& hold : holds)
        for (HWND w : hold)
            if (msg.hwnd == w || IsChild(w, msg.hwnd)) return true;
    return false;
}

// The first key or mouse message waiting, queued or posted, is held.
bool HeldInputWaits() {
    if (holds.empty()) return false;
    MSG next;
    return (PeekMessageW(&next, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) && Held(next)) ||
           (PeekMessageW(&next, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE) && Held(next));
}

// The next message, leaving every key and mouse message in the queue while held input waits.
bool TakeMessage(MSG& msg) {
    if (!HeldInputWaits()) return PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    return PeekMessageW(&msg, nullptr, 0, WM_KEYFIRST - 1, PM_REMOVE) ||
           PeekMessageW(&msg, nullptr, WM_KEYLAST + 1, WM_MOUSEFIRST - 1, PM_REMOVE) ||
           PeekMessageW(&msg, nullptr, WM_MOUSELAST + 1, UINT(-1), PM_REMOVE);
}

}  // namespace

InputHold::InputHold(std::vector<HWND> windows) {
    holds.push_back(std::move(windows));
}

InputHold::~InputHold() {
    holds.pop_back();
}

void DropInputOfHiddenControlsOnThisThread() {
    thread_local bool filtered = false;
    if (!filtered)
        filtered = SetWindowsHookExW(WH_GETMESSAGE, DropInputOfHiddenControls, nullptr, GetCurrentThreadId());
}

void ProcessPendingEvents(QuitRequest* keep) {
    MSG msg;
    while (TakeMessage(msg)) {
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

// GetMessage answers -1 for a message it could not deliver (Wine's, for a huge one
// another program sent): no quit, and the window goes on.
void RunMessageLoop(HWND window) {
    MSG msg;
    for (BOOL got; IsWindow(window) && (got = GetMessageW(&msg, nullptr, 0, 0)) != 0;)
        if (got > 0) Dispatch(msg);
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
    // Held input that waits would wake every wait for messages at once: the messages
    // behind it are then taken now and then.
    const DWORD kHeldInputRoundMs = 15;
    while ((HeldInputWaits()
                ? WaitForSingleObject(thread, kHeldInputRoundMs)
                : MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT)) != WAIT_OBJECT_0) {
        ProcessPendingEvents();
        if (stillWanted && !stillWanted()) InterlockedExchange(&w.stop, 1);
    }
    CloseHandle(thread);
}

}  // namespace form
