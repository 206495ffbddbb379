/*
 * Swaps a window's procedure for another and keeps the one it replaced, so messages can be passed
 * on to it and Unhook can put it back.
 */
#include "controls/window_subclass.h"

namespace controls {

void WindowSubclass::Unhook() {
    if (!window_) return;
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    // Cleared so that the destructor or a later Hook unhooks only once.
    window_ = nullptr;
}

WNDPROC WindowSubclass::Hook(HWND window, WNDPROC procedure) {
    Unhook();  // a second hook would lose the first previous procedure
    window_ = window;
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
    return previous_;
}

LRESULT WindowSubclass::CallPrevious(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const {
    if (!previous_) return DefWindowProcW(window, message, wParam, lParam);
    return CallWindowProcW(previous_, window, message, wParam, lParam);
}

}  // namespace controls
