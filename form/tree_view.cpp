/*
 * Wraps a Win32 tree-view handle as a flat list of text items at the top level. Every lookup
 * starts at TreeView_GetRoot and follows next-sibling links, reading each item's text through
 * TextOf. So Rename, Remove and Select act on the first matching item only, and child items are
 * never visited. The class does not own the control; it only sends messages to the handle it was
 * given.
 */
#include "form/tree_view.h"

#include <commctrl.h>

namespace form {

void TreeView::Clear() {
    TreeView_DeleteAllItems(tree_);
}

void TreeView::AddItem(const std::wstring& text) {
    TVINSERTSTRUCTW ins = {};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<wchar_t*>(text.c_str());
    TreeView_InsertItem(tree_, &ins);
}

bool TreeView::Rename(const std::wstring& text, const std::wstring& to) {
    HTREEITEM item = Find(text);
    if (!item) return false;
    TVITEMW change = {};
    change.mask = TVIF_TEXT;
    change.hItem = item;
    change.pszText = const_cast<wchar_t*>(to.c_str());
    return TreeView_SetItem(tree_, &change);
}

bool TreeView::Remove(const std::wstring& text) {
    HTREEITEM item = Find(text);
    return item && TreeView_DeleteItem(tree_, item);
}

bool TreeView::SelectFirst() {
    return SelectAt(0);
}

bool TreeView::SelectAt(int index) {
    HTREEITEM item = TreeView_GetRoot(tree_);
    // The loop stops early when the siblings run out, so index 5 in a three-item tree leaves item
    // null and returns false; a negative index selects the root.
    for (int i = 0; i < index && item; ++i) item = TreeView_GetNextSibling(tree_, item);
    return item && TreeView_SelectItem(tree_, item);
}

bool TreeView::Select(const std::wstring& text) {
    HTREEITEM item = Find(text);
    return item && TreeView_SelectItem(tree_, item);
}

HTREEITEM TreeView::Find(const std::wstring& text) const {
    for (HTREEITEM i = TreeView_GetRoot(tree_); i; i = TreeView_GetNextSibling(tree_, i))
        if (TextOf(i) == text) return i;
    return nullptr;
}

void TreeView::ClearSelection() {
    TreeView_SelectItem(tree_, nullptr);
}

std::wstring TreeView::TextOf(HTREEITEM item) const {
    wchar_t text[1024] = {};
    TVITEMW tv = {TVIF_TEXT};
    tv.hItem = item;
    tv.pszText = text;
    // Text of 1024 characters or more comes back cut to fit this buffer; a null item skips the
    // query and gives the empty string.
    tv.cchTextMax = 1024;
    if (item) TreeView_GetItem(tree_, &tv);
    return text;
}

std::wstring TreeView::SelectedText() const {
    // With nothing selected, GetSelection gives null, so the result is empty.
    return TextOf(TreeView_GetSelection(tree_));
}

std::vector<std::wstring> TreeView::Texts() const {
    std::vector<std::wstring> texts;
    for (HTREEITEM i = TreeView_GetRoot(tree_); i; i = TreeView_GetNextSibling(tree_, i))
        texts.push_back(TextOf(i));
    return texts;
}

}  // namespace form
