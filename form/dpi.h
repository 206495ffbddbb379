// Display scale: the form is designed at 96 dots per inch, and every size in
// pixels is the designed size scaled to the DPI of the window it shows in.
#pragma once
#include <windows.h>

namespace form {

constexpr int kDesignDpi = 96;

// The designed size at dpi, rounded to the nearest pixel: unchanged at 96.
inline int Scale(int designed, int dpi) {
    return MulDiv(designed, dpi, kDesignDpi);
}

// What Windows says of the window: its monitor's DPI where Windows has one per
// window (GetDpiForWindow), the screen's otherwise.
int SystemDpi(HWND window);

// The DPI the form of this window lays out at (Form::Dpi); the system's for a
// window outside any form.
int DpiOf(HWND window);
// Records the DPI a form's top-level window lays out at, for its controls; 0 forgets it.
void SetFormDpi(HWND formWindow, int dpi);

}  // namespace form
