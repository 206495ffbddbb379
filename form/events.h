// What a control, or the window itself, reports: one type per kind of event, handed
// to the handler bound to the control's name (Form::On).
#pragma once
#include <functional>
#include <string>
#include <typeinfo>

namespace form {

// A button or check box clicked, or pressed with Space or Enter.
struct Click {};
// The left button pressed on a label, a picture box or a tab control.
struct MouseDown {};
// The keyboard left a tree or list view (Tab, a click elsewhere, another window).
struct FocusLeft {};
// The text of an edit field changed, by the user or by the program.
struct TextChange {};
// Another item of a tree selected; neither by mouse nor by keyboard: by the program.
struct TreeSelection {
    std::wstring text;  // the item's; empty when the selection went
    bool byMouse;
    bool byKeyboard;
};
// A row's button clicked, or pressed with Enter, Space or a screen reader: the row
// and its title as shown.
struct RowClick {
    int row;
    std::wstring title;
};
// A row's link clicked.
struct RowLinkClick {
    int row;
    std::wstring title;
};
// The window's: a menu command, or IDOK and IDCANCEL (Enter and Esc where no
// control takes them).
struct Command {
    int id;
};
// The window's: its timer.
struct Tick {};

template <typename Event>
using Handler = std::function<void(const Event&)>;

// A control's report of an event, on its way to the form (Raise).
struct RaisedEvent {
    const std::type_info& type;
    const void* event;
};

// The event a report carries when it is of type Event; null otherwise.
template <typename Event>
const Event* RaisedAs(const RaisedEvent& raised) {
    return raised.type == typeid(Event) ? static_cast<const Event*>(raised.event) : nullptr;
}

}  // namespace form
