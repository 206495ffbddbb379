/*
 * Finds the DPI to lay a window out at: the DPI recorded on its top-level window by SetFormDpi, or
 * else what Windows reports.
 */
#include "form/dpi.h"

namespace form {

namespace {

const wchar_t kDpiProp[] = L"KorvelQuillboxDpi";

}  // namespace

int SystemDpi(HWND window) {
    using DpiForWindow = UINT(WINAPI*)(HWND);
    // GetDpiForWindow is looked up once, at run time. Where user32 lacks it, or it gives 0, the
    // screen's LOGPIXELSY is used, and kDesignDpi if that fails too.
    static const auto dpiForWindow =
        reinterpret_cast<DpiForWindow>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow"));
    int dpi = 0;
    if (dpiForWindow && window) dpi = (int)dpiForWindow(window);
    if (dpi <= 0) {
        HDC screen = GetDC(nullptr);
        dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : kDesignDpi;
}

int DpiOf(HWND window) {
    HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
    UINT_PTR recorded = root ? (UINT_PTR)GetPropW(root, kDpiProp) : 0;
    return recorded ? (int)recorded : SystemDpi(window);
}

void SetFormDpi(HWND formWindow, int dpi) {
    if (dpi > 0)
        SetPropW(formWindow, kDpiProp, (HANDLE)(UINT_PTR)dpi);
    else
        RemovePropW(formWindow, kDpiProp);
}

}  // namespace form
