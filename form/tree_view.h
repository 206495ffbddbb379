// A tree view as the program uses it: a flat list of named items, one selected.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace form {

class TreeView {
public:
    explicit TreeView(HWND tree) : tree_(tree) {}
    HWND Handle() const { return tree_; }

    void Clear();
    void AddItem(const std::wstring& text);  // at the end of the top level
    // The first top-level item of that text takes another, selected or not; false when
    // there is none.
    bool Rename(const std::wstring& text, const std::wstring& to);
    // Removes the first top-level item of that text; false when there is none.
    bool Remove(const std::wstring& text);
    // Selects the first item (a selection by the program, not by the user); false
    // when the tree is empty.
    bool SelectFirst();
    bool SelectAt(int index);  // the index-th top-level item
    // Selects the first top-level item of that text; false when there is none.
    bool Select(const std::wstring& text);
    void ClearSelection();  // no item selected
    std::wstring SelectedText() const;
    std::vector<std::wstring> Texts() const;    // the top-level items in order
    std::wstring TextOf(HTREEITEM item) const;  // empty for no item

private:
    HTREEITEM Find(const std::wstring& text) const;  // the first top-level item of that text

    HWND tree_;
};

}  // namespace form
