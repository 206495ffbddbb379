// Replaces a window's procedure and keeps the one it replaced, to pass messages on
// and to put it back.
#pragma once
#include <windows.h>

namespace controls {

class WindowSubclass {
public:
    WindowSubclass() = default;
    ~WindowSubclass() { Unhook(); }
    WindowSubclass(const WindowSubclass&) = delete;
    WindowSubclass& operator=(const WindowSubclass&) = delete;

    // Puts the previous procedure back; does nothing when not hooked.
    void Unhook();
    // Installs procedure on window and answers the procedure it replaced.
    WNDPROC Hook(HWND window, WNDPROC procedure);
    LRESULT CallPrevious(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const;

    HWND window() const { return window_; }
    WNDPROC previous() const { return previous_; }

private:
    WNDPROC previous_ = nullptr;
    HWND window_ = nullptr;
};

}  // namespace controls
