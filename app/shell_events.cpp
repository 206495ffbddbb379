// Handlers of the main window that hand over to the other parts of the program:
// the catalog loader, the custom controls, the downloads and the download
// directory. The close handlers are in close_handlers.cpp.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "app/app_events.h"
#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "catalog/catalog_loader.h"
#include "catalog/item_list.h"
#include "download/download_directory.h"
#include "download/download_flow.h"
#include "download/progress_monitor.h"
#include "res/catalog_key.h"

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

void StartLoader() {
    catalog::StartLoader(catalog::LoadRequest::Retry);
}

// Runs on the loader's thread too, so the window stays responsive while the
// catalog is fetched again.
void ReloadCatalog() {
    catalog::StartLoader(catalog::LoadRequest::Reload);
}

namespace {

// Long enough for a run of arrow presses to fill the list once, at its end.
constexpr int kKeyboardPickPause = 400;

void ListSelectedCategory() {
    AppState& s = State();
    catalog::PopulateItemList(s.mainView, s.mainForm.Tree(kCategoryTree).SelectedText());
}

// Every download starts here, whatever started it (a click, Enter or Space on a row
// or on "下载选中软件"): posted, so it runs once the click or key has been handled
// completely. A flow waits for its downloader while handling the window's messages;
// nested inside an input message's handling, that wait would run under the input's
// own processing (a key's still inside the dialog navigation), and the list box
// would still hold the mouse.
void PostDownload(std::function<void(download::FlowContext&)> run) {
    State().mainForm.Post([run] {
        download::FlowContext flow = MainWindowFlow();
        run(flow);
    });
}

}  // namespace

void OnCategorySelected(int cause) {
    form::Form& f = State().mainForm;
    if (cause == TVC_BYMOUSE) {
        f.After(0, nullptr);  // a pick with the mouse overtakes one with the keys
        ListSelectedCategory();
    } else if (cause == TVC_BYKEYBOARD) {
        f.After(kKeyboardPickPause, ListSelectedCategory);
    }
}

void OnRowDownloadButton(int rowIndex) {
    std::wstring title = State().itemListBox.GetItem(rowIndex).title;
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

void AttachCustomControls() {
    AppState& s = State();
    form::Form& f = s.mainForm;
    s.treeStyler.Attach(f.Get(kCategoryTree));
    s.treeStyler.SetSelectedColors(RGB(255, 255, 255), RGB(26, 155, 249));
    s.itemListBox.Attach(f.Handle(), f.Get(kItemListBox));
    s.itemListBox.SetFontName(s.listFontName);
    s.itemListBox.SetButtonClickHandler(OnRowDownloadButton);
    s.itemListBox.SetLabelClickHandler([](int) {});
    s.listTypeAhead.Attach(f.Get(kItemListView), kItemListViewTitleColumn);
    f.OnRowPicture(kItemListView, [](int row) { return State().mainView.RowPicture(row); });
    f.On(kCategoryTree, form::Event::TreeSelect, OnCategorySelected);
    f.On(kDownloadTickedButton, form::Event::Click, [](int) { OnDownloadTickedButton(); });
    f.On(kSelectAllCheckBox, form::Event::Click, [](int) { OnSelectAll(); });
    f.On(L"", form::Event::Tick, [](int) { download::ProgressTimerTick(State().mainView, State().flows); });
}

void OnSetDownloadDirectory() {
    AppState& s = State();
    download::SetDownloadDirectoryCommand(s.mainForm.Handle(), s.downloadDirectory);
}

}  // namespace app
