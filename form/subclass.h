// The one way the program takes a window's messages before the window's own
// procedure: comctl32's subclass chain, with the object that handles them as the
// chain's reference data. A window may carry several (a list view its rows and its
// typed search), each kind once; messages the object leaves go on down the chain.
#pragma once
#include <windows.h>

namespace form {

class Subclass {
public:
    Subclass() = default;
    // Leaves the window, while it still exists.
    virtual ~Subclass();
    Subclass(const Subclass&) = delete;
    Subclass& operator=(const Subclass&) = delete;

    // Puts the object in front of the window's procedure. False, changing nothing,
    // while it is on another window that still exists, or when window is none.
    bool Install(HWND window);
    // Hands the object to the window, which deletes it when it goes.
    static bool InstallOwned(HWND window, Subclass* owned);
    // Leaves the window; does nothing when on none.
    void Remove();

    // Sends a message straight to the window's own procedure, past every object on
    // it: for messages by the thousand that no object acts on (rows added to a list),
    // since each message through the chain costs a look-up of a window property,
    // which Wine asks of its server.
    static LRESULT SendPast(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // The object of type T on window, or null.
    template <typename T>
    static T* On(HWND window) {
        return static_cast<T*>(Find(window, KindOf<T>()));
    }

protected:
    // Each message of the window; what the object does not take it passes on (Pass).
    virtual LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The window's handling without this object: those installed before it, then its own procedure.
    static LRESULT Pass(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    // One identity per kind of object, so that each kind is found again on its window.
    template <typename T>
    static UINT_PTR KindOf() {
        static const char kind = 0;
        return reinterpret_cast<UINT_PTR>(&kind);
    }
    virtual UINT_PTR Kind() const = 0;
    static Subclass* Find(HWND window, UINT_PTR kind);
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR kind,
                                      DWORD_PTR self);

    template <typename T>
    friend class SubclassOf;

    HWND window_ = nullptr;
    UINT_PTR kind_ = 0;  // Kind() as installed: the destructor of this base can no longer ask
    bool ownedByWindow_ = false;
};

// The base of a subclass of kind T (T itself): what lets Subclass::On<T> find it.
template <typename T>
class SubclassOf : public Subclass {
private:
    UINT_PTR Kind() const final { return KindOf<T>(); }
};

}  // namespace form
