// Typed letters find a row of a report list view by the text of one column: the
// list view's own search looks only at the first column, which the multi-task list
// leaves empty.
#pragma once
#include <windows.h>

#include "controls/type_ahead.h"
#include "controls/window_subclass.h"
#include "sys/callback_adapter.h"

namespace controls {

class ListTypeAhead final {
public:
    ListTypeAhead() = default;
    // Puts the list's own procedure back, before the entry point it calls goes.
    virtual ~ListTypeAhead();
    ListTypeAhead(const ListTypeAhead&) = delete;
    ListTypeAhead& operator=(const ListTypeAhead&) = delete;

    // Entry 3 of the virtual table: the adapter installed by Attach calls it.
    virtual LRESULT __stdcall WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Answers false, changing nothing, while an earlier list still exists.
    bool Attach(HWND list, int column);

private:
    void OnChar(wchar_t typed);

    HWND list_ = nullptr;
    int column_ = 0;
    WindowSubclass subclass_;
    sys::CallbackAdapter entry_;
    TypeAhead typeAhead_;
};

}  // namespace controls
