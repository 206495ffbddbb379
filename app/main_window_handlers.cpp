// Handlers of the main window that hand over to the other parts of the program:
// the catalog loader, the custom controls, the downloads and the download
// directory. The close handlers are in close_handlers.cpp.
#include <windows.h>

#include <functional>
#include <string>

#include "app/app_events.h"
#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "catalog/catalog_loader.h"
#include "catalog/installed_look.h"
#include "catalog/item_list.h"
#include "download/target_directory.h"
#include "download/flows.h"
#include "download/shell_open.h"
#include "form/message_box.h"
#include "form/message_loop.h"
#include "res/catalog_key.h"
#include "sys/ensure_directory.h"
#include "sys/text.h"

namespace app {

void SetUpLoader() {
    AppState& s = State();
    catalog::LoaderSetup setup;
    setup.view = &s.mainView;
    setup.catalogAddress = s.catalogAddress;
    setup.branded = s.branding.present;
    setup.catalogKey = CatalogKeyFor(s.branding, KQ_BUILD_CATALOG_KEY);
    // The drives and the registry are looked at on the loader's thread.
    setup.settleDownloadDirectory = [] {
        std::wstring directory = download::DetermineDownloadDirectory();
        State().mainForm.RunOnUiThread([&] { State().downloadDirectory = directory; });
    };
    catalog::SetUpLoader(setup);
}

void StartCatalogLoad() {
    catalog::StartLoader(catalog::LoadRequest::Retry);
}

// Hands the load to the loader's thread, as at start, so the window stays responsive
// while the catalog is fetched again. A search goes on in the new catalog.
void ReloadCatalog() {
    catalog::StartLoader(catalog::LoadRequest::Reload);
}

namespace {

// Long enough for a run of arrow presses to fill the list once, at its end.
constexpr int kKeyboardPickPause = 400;
// Typing lists what it finds once the keys pause for this long.
constexpr int kSearchPause = 150;

// The list page's controls answer no key or click while their list is filled again:
// what waits for them acts on the new rows, never on the rows they replace.
form::InputHold HoldListInput() {
    form::Form& f = State().mainForm;
    std::vector<HWND> controls;
    for (const wchar_t* name : {kItemListBox, kItemListView, kSelectAllCheckBox, kDownloadTickedButton})
        controls.push_back(f.Get(name));
    return form::InputHold(controls);
}

void ListCategory(const std::wstring& category) {
    form::InputHold hold = HoldListInput();
    AppState& s = State();
    if (s.mainView.IsUpdatesItem(category))
        catalog::PopulateUpdatableItems(s.mainView);
    else
        catalog::PopulateItemList(s.mainView, category);
}

void ListSearchResults() {
    AppState& s = State();
    if (!s.searching) return;
    form::InputHold hold = HoldListInput();
    catalog::PopulateSearchResults(s.mainView, s.mainForm.GetText(kSearchBox));
}

// The field emptied by the program, which is no typing.
bool clearingSearchBox = false;

void ClearSearchBox() {
    clearingSearchBox = true;
    State().mainForm.SetText(kSearchBox, L"");
    clearingSearchBox = false;
}

// Every download starts here, whatever started it (a click, Enter or Space on a row
// or on "下载选中软件"), as the window's flow: once the click or key has been handled
// completely, and never while another one waits. A flow waits for its downloader while
// handling the window's messages; nested inside an input message's handling, that wait
// would run under the input's own processing (a key's still inside the dialog
// navigation), and the list box would still hold the mouse.
void PostDownload(std::function<void(download::FlowContext&)> run) {
    State().mainForm.StartFlow([run] {
        download::FlowContext flow = MainWindowFlow();
        run(flow);
    });
}

}  // namespace

void OnSearchTextChanged() {
    AppState& s = State();
    form::Form& f = s.mainForm;
    if (clearingSearchBox) return;
    if (sys::IsBlank(f.GetText(kSearchBox))) {
        if (s.searching) EndSearch(SearchEnd::ListCategory);
        return;
    }
    if (!s.searching) {
        s.searching = true;
        form::TreeView tree = f.Tree(kCategoryTree);
        s.categoryBeforeSearch = tree.SelectedText();
        tree.ClearSelection();               // the list holds no one category now
        f.SetTabStop(kCategoryTree, false);  // Tab goes from the field to what it found
    }
    f.After(kSearchPause, ListSearchResults);
}

void FocusSearch() {
    form::Form& f = State().mainForm;
    if (f.CurrentPage(kTabs) == kDownloadPage) return;
    f.Focus(kSearchBox);
    SendMessageW(f.Get(kSearchBox), EM_SETSEL, 0, -1);
}

bool EndSearch(SearchEnd how) {
    AppState& s = State();
    if (!s.searching) return false;
    s.searching = false;
    form::Form& f = s.mainForm;
    f.After(0, nullptr);  // a search still waiting for the keys to pause
    ClearSearchBox();
    f.SetTabStop(kCategoryTree, true);
    if (how == SearchEnd::LeaveTree) return true;
    // Chosen by the program: the tree lists nothing itself. A catalog that did not
    // load has no category to list.
    form::TreeView tree = f.Tree(kCategoryTree);
    if (!tree.Select(s.categoryBeforeSearch)) tree.SelectFirst();
    if (!tree.SelectedText().empty()) ListCategory(tree.SelectedText());
    return true;
}

void OnCategorySelected(const form::TreeSelection& picked) {
    if (!picked.byMouse && !picked.byKeyboard) return;
    form::Form& f = State().mainForm;
    EndSearch(SearchEnd::LeaveTree);
    std::wstring category = picked.text;
    if (picked.byMouse) {
        f.After(0, nullptr);  // a pick with the mouse overtakes one with the keys
        ListCategory(category);
    } else {
        f.After(kKeyboardPickPause, [category] { ListCategory(category); });
    }
}

// The list follows the tree before any key or click reaches it: a category picked
// with the keys and still waiting for them to pause is listed now.
void OnCategoryTreeLeft() {
    State().mainForm.Hasten();
}

void OnRowDownloadButton(const form::RowClick& click) {
    std::wstring title = click.title;
    PostDownload([title](download::FlowContext& flow) { download::DownloadSingleItem(flow, title); });
}

void OnDownloadTickedButton() {
    PostDownload([](download::FlowContext& flow) { download::OnDownloadButton(flow); });
}

void OnSelectAll() {
    form::Form& f = State().mainForm;
    bool tick = f.IsChecked(kSelectAllCheckBox);
    form::ListView list = f.List(kItemListView);
    for (int i = 0; i < list.RowCount(); ++i) list.SetChecked(i, tick);
}

void OnSelectUpdatable() {
    AppState& s = State();
    s.mainView.SetTicks(catalog::UpdatableTitles(), s.mainForm.IsChecked(kSelectUpdatableCheckBox));
}

void AttachCustomControls() {
    AppState& s = State();
    form::Form& f = s.mainForm;
    s.treeStyler.Attach(f.Get(kCategoryTree));
    s.treeStyler.SetSelectedColors(RGB(255, 255, 255), RGB(26, 155, 249));
    s.itemListBox.Attach(f.Handle(), f.Get(kItemListBox));
    s.itemListBox.SetFontName(s.listFontName);
    s.listTypeAhead.Attach(f.Get(kItemListView), kItemListViewTitleColumn);
}

void OnOpenDownloadDirectory() {
    AppState& s = State();
    std::wstring folder = s.downloadDirectory;
    if (sys::IsBlank(folder)) {
        form::ShowMessage(L"还没有下载目录，请先用“设置下载目录”选择一个。", MB_OK | MB_ICONWARNING);
        return;
    }
    sys::EnsureDirectory(folder, sys::FolderRights::UserAdministratorsSystem);
    // The latest download is selected only where it lies in this folder (or below it).
    std::wstring file = s.flows.lastDownloaded;
    std::wstring within = folder.back() == L'\\' ? folder : folder + L"\\";
    if (!sys::StartsWithNoCase(file, within)) file.clear();
    if (!download::ShowInExplorer(folder, file))
        form::ShowMessage(L"无法打开下载目录：" + folder, MB_OK | MB_ICONERROR);
}

void OnEscape() {
    if (State().mainForm.CurrentPage(kTabs) == kDownloadPage)
        OnCancelDownload();
    else
        EndSearch(SearchEnd::ListCategory);
}

void OnRefreshList() {
    if (State().mainForm.CurrentPage(kTabs) == kDownloadPage) return;
    ReloadCatalog();
}

void OnCheckUpdates() {
    AppState& s = State();
    if (s.mainForm.CurrentPage(kTabs) == kDownloadPage) return;
    catalog::LookAgainAtInstalled();
    ListShownAgain();
}

void ListShownAgain() {
    AppState& s = State();
    form::TreeView tree = s.mainForm.Tree(kCategoryTree);
    bool updatesChosen = s.mainView.IsUpdatesItem(tree.SelectedText());
    s.mainView.ShowUpdatesInTree();
    if (s.searching) {
        ListSearchResults();
        return;
    }
    // "可更新 (n)" chosen goes when the last update is installed: the first category is listed.
    if (updatesChosen && !s.mainView.IsUpdatesItem(tree.SelectedText())) tree.SelectFirst();
    ListCategory(tree.SelectedText());
}

void OnSetDownloadDirectory() {
    AppState& s = State();
    download::SetDownloadDirectoryCommand(s.mainView, s.downloadDirectory);
}

}  // namespace app
