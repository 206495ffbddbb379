// Typed letters find a row of a report list view by the text of one column: the
// list view's own search looks only at the first column, which the multi-task list
// leaves empty.
#pragma once
#include <windows.h>

#include "controls/type_ahead.h"
#include "form/subclass.h"

namespace controls {

class ListTypeAhead final : public form::SubclassOf<ListTypeAhead> {
public:
    ListTypeAhead() = default;

    // Answers false, changing nothing, while an earlier list still exists.
    bool Attach(HWND list, int column);

private:
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnChar(wchar_t typed);

    HWND list_ = nullptr;
    int column_ = 0;
    TypeAhead typeAhead_;
};

}  // namespace controls
