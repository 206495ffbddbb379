#include "form/subclass.h"

#include <commctrl.h>

#include "form/guarded.h"

namespace form {

Subclass::~Subclass() {
    Remove();
}

bool Subclass::Install(HWND window) {
    if ((window_ && IsWindow(window_)) || !IsWindow(window) || Find(window, Kind())) return false;
    window_ = nullptr;
    if (!SetWindowSubclass(window, Procedure, Kind(), reinterpret_cast<DWORD_PTR>(this))) return false;
    window_ = window;
    kind_ = Kind();
    return true;
}

bool Subclass::InstallOwned(HWND window, Subclass* owned) {
    if (!owned->Install(window)) {
        delete owned;
        return false;
    }
    owned->ownedByWindow_ = true;
    return true;
}

void Subclass::Remove() {
    if (window_ && IsWindow(window_)) RemoveWindowSubclass(window_, Procedure, kind_);
    window_ = nullptr;
}

LRESULT Subclass::Pass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefSubclassProc(window, message, wParam, lParam);
}

// The chain is the only way the program replaces a window's procedure, so the
// window's own is its class's.
LRESULT Subclass::SendPast(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto own = reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC));
    return own ? CallWindowProcW(own, window, message, wParam, lParam)
               : SendMessageW(window, message, wParam, lParam);
}

Subclass* Subclass::Find(HWND window, UINT_PTR kind) {
    DWORD_PTR self = 0;
    if (!window || !GetWindowSubclass(window, Procedure, kind, &self)) return nullptr;
    return reinterpret_cast<Subclass*>(self);
}

// The window's last message takes the object off it (and deletes one the window owns)
// before the rest of the chain sees it.
LRESULT CALLBACK Subclass::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR kind,
                                     DWORD_PTR self) {
    auto* object = reinterpret_cast<Subclass*>(self);
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, Procedure, kind);
        object->window_ = nullptr;
        if (object->ownedByWindow_) delete object;
        return DefSubclassProc(window, message, wParam, lParam);
    }
    return Guarded(0, [&] { return object->OnMessage(window, message, wParam, lParam); });
}

}  // namespace form
