// What the catalog loader and the item lists ask of the window they fill. The main
// window implements it (app/main_window_view.cpp); tests may record the calls.
// Every operation but RunOnUiThread runs on the window's own thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sys/file_bytes.h"

namespace catalog {

struct IniDoc;

enum UiMode { kUiModeNone = 0, kUiModeSingle = 1, kUiModeMulti = 2 };

// The loading panel: one of the program's pictures (res/resource_ids.h), a text,
// whether the retry button shows, and why the catalog did not load (shown under
// the text; empty for none).
struct PanelNotice {
    int picture;
    std::wstring text;
    bool retry;
    std::wstring reason;
};

// One item as a list shows it. The single-download list shows picture, title,
// description and, for an item that can be downloaded, its button. The multi-task
// list keeps only the item's section and reads its title, Time, Bit and describe from
// the catalog listed when the row is drawn, and asks MultiTaskRowPicture for its picture.
// Both show the item's installed state.
struct ItemListRow {
    // Image file bytes, shared by the rows that show the same picture (single-download rows).
    sys::SharedBytes picture;
    std::wstring title;
    std::wstring description;
    bool downloadable = false;  // the item has a download address
    uint32_t section = 0;       // the item's place in the catalog listed (IniDoc::sections)
    // Whether the item is installed ("已安装 …", "可更新 … → …", or empty): the
    // single-download row shows it; the multi-task list reads it when drawn.
    std::wstring state;
    bool updatable = false;
};

class LoaderView {
public:
    virtual ~LoaderView() = default;

    // Any thread: runs step on the window's thread and waits for it.
    virtual void RunOnUiThread(const std::function<void()>& step) = 0;
    virtual bool OnUiThread() = 0;
    virtual bool WindowOpen() = 0;

    // The panel over the whole window with the loading picture and text, on the list page.
    virtual void ShowLoadingPanel() = 0;
    virtual void ShowPanel(const PanelNotice& notice) = 0;
    virtual void HidePanel() = 0;
    // A line beside the lists, covering nothing, about a catalog loaded again while one
    // is on view (that it is being fetched, or why the one on view stays); empty hides it.
    virtual void ShowRefreshNotice(const std::wstring& text) = 0;

    virtual void ClearCategoryTree() = 0;
    // Lists the categories and selects the first; answers its name as the tree holds it.
    virtual std::wstring FillCategoryTree(const std::vector<std::wstring>& categories) = 0;
    // The text of a search the window lists instead of a category: a catalog loaded
    // anew lists what that search finds in it. Empty when the window lists a category.
    virtual std::wstring ListedSearch() { return {}; }

    // False when the user cancels.
    virtual bool AskStartupPassword(std::wstring& entered) = 0;
    // Hides the window and says the password was wrong.
    virtual void RefuseStartupPassword() = 0;
    // Ends the program (exit code 0): the start-up password was cancelled or wrong.
    // The loader lists nothing more should it return.
    virtual void EndProgram() = 0;

    virtual UiMode ListMode() = 0;
    // Empties the list of the current mode, which is not redrawn until EndItemList;
    // the panel moves over the list area. The rows to come, rows at most, are items of catalog.
    virtual void BeginItemList(std::shared_ptr<const IniDoc> catalog, size_t rows) = 0;
    virtual void AddItemRow(const ItemListRow& row) = 0;
    virtual void EndItemList() = 0;
    // An item's own picture has arrived: the listed rows of that title show it now (a
    // multi-task row reads it again through MultiTaskRowPicture).
    virtual void ShowItemPicture(const std::wstring& title, const sys::SharedBytes& picture) = 0;
};

}  // namespace catalog
