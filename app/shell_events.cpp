// Handlers of the main window that hand over to the other parts of the program:
// the catalog loader, the custom controls, the downloads and the download
// directory. The close handlers live with the downloads (download/cancellation.cpp).
#include "app/app_events.h"
#include "app/app_state.h"
#include "catalog/catalog_loader.h"
#include "catalog/item_list.h"
#include "download/download_directory.h"
#include "download/download_flow.h"
#include "download/progress_monitor.h"

namespace app {

void StartLoader() {
    catalog::StartLoader(catalog::LoadRequest::Retry);
}

// Runs on the loader's thread too, so the window stays responsive while the
// catalog is fetched again.
void ReloadCatalog() {
    catalog::StartLoader(catalog::LoadRequest::Reload);
}

void AttachCustomControls() {
    AppState& s = State();
    form::Form& f = s.mainForm;
    s.treeStyler.Attach(f.Get(L"树型框1"));
    s.treeStyler.SetSelectedColors(RGB(255, 255, 255), RGB(26, 155, 249));
    s.itemListBox.Attach(f.Handle(), f.Get(L"选择列表框1"));
    s.itemListBox.SetFontName(s.listFontName);
    s.itemListBox.SetButtonClickHandler(download::OnRowDownloadButton);
    s.itemListBox.SetLabelClickHandler([](int) {});
    f.On(L"树型框1", form::Event::TreeSelect, catalog::OnCategorySelected);
    f.On(L"图形按钮1", form::Event::Click, [](int) { download::OnDownloadButton(); });
    f.On(L"选择框1", form::Event::Click, [](int) { download::OnSelectAll(); });
    f.On(L"", form::Event::Tick, [](int) { download::ProgressTimerTick(); });
}

void OnSetDownloadDirectory() {
    AppState& s = State();
    download::SetDownloadDirectoryCommand(s.mainForm.Handle(), s.downloadDirectory);
}

}  // namespace app
