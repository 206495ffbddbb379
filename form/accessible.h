// What the program's own controls tell assistive technology (screen readers): an
// answer to WM_GETOBJECT built from a tree of nodes. Windows' own object for the
// window (CreateStdAccessibleObject) still answers what Windows knows of it: its
// parent, its place among the other windows.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

namespace form {

// One thing on screen: a window's client area, a row of a list, a button in a row.
// Asked afresh at each question, so it says what is shown now.
class AccessibleNode {
public:
    virtual ~AccessibleNode() = default;
    // False once what it stands for has gone (its row removed, its window destroyed).
    virtual bool Alive() const { return true; }
    virtual long Role() const = 0;  // ROLE_SYSTEM_...
    virtual std::wstring Name() const { return {}; }
    virtual std::wstring Description() const { return {}; }
    virtual std::wstring Value() const { return {}; }
    virtual long State() const { return 0; }  // STATE_SYSTEM_...
    virtual std::wstring DefaultAction() const { return {}; }
    // False when it has no default action now.
    virtual bool DoDefaultAction() { return false; }
    // In screen coordinates; false leaves it to Windows' object of the window.
    virtual bool Location(RECT& screen) const { return false; }
    virtual int ChildCount() const { return 0; }
    // Children are counted from 0 here; assistive technology counts them from 1.
    virtual std::unique_ptr<AccessibleNode> Child(int index) const { return nullptr; }
    virtual int FocusedChild() const { return -1; }  // -1: none
    virtual int SelectedChild() const { return -1; }
    virtual int ChildAt(POINT screen) const { return -1; }
};

// The state Windows would give the window itself: unavailable, invisible, focusable
// (a stop of the Tab key), focused.
long WindowState(HWND window);

// The answer to WM_GETOBJECT (wParam, lParam as received) for the window's client
// area, made from node; 0 for any other object asked for, or when it cannot be made.
LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, std::unique_ptr<AccessibleNode> node);

// Whether Windows' own object for the client area, were the window not to answer,
// gives at least count children in that role (Wine's gives a list view its header
// alone, whatever its rows).
bool StandardGivesChildren(HWND window, int count, long role);

// Tells assistive technology that something of the window's client area changed
// (EVENT_OBJECT_FOCUS, EVENT_OBJECT_SELECTION, EVENT_OBJECT_VALUECHANGE, ...):
// child -1 is the area itself, 0 and up its children.
void RaiseAccessibleEvent(DWORD event, HWND window, int child = -1);

}  // namespace form
