// What the program starts before it opens its main window (GDI+, COM for the folder
// browser, the common controls), for the tests and benchmarks that open it too.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <commctrl.h>
#include <gdiplus.h>

inline void StartLikeTheProgram() {
    Gdiplus::GdiplusStartupInput gdiplus;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &gdiplus, nullptr);
    CoInitialize(nullptr);
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
}
