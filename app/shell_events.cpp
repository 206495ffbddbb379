// Interim handlers of the main window until the catalog loader, the custom
// controls and the download flows take them over.
#include "app/app_events.h"
#include "app/app_state.h"
#include "catalog/catalog_loader.h"
#include "catalog/item_list.h"
#include "download/download_directory.h"

namespace app {

void StartLoader() { catalog::StartLoader(catalog::LoadRequest::Retry); }

// The reload after a mode switch runs on the loader's thread too, so the window
// stays responsive while the catalog is fetched again.
void LoadCatalogOnUiThread() { catalog::StartLoader(catalog::LoadRequest::Reload); }

void AttachCustomControls() {
    AppState& s = State();
    form::Form& f = s.mainForm;
    s.treeStyler.Attach(f.Get(L"树型框1"));
    s.treeStyler.SetSelectedColors(RGB(255, 255, 255), RGB(26, 155, 249));
    s.itemListBox.Attach(f.Handle(), f.Get(L"选择列表框1"));
    s.itemListBox.SetFontName(s.listFontName);
    s.itemListBox.SetLabelClickHandler([](int) {});
    f.On(L"树型框1", form::Event::TreeSelect, catalog::OnCategorySelected);
}

void OnSetDownloadDirectory() {
    AppState& s = State();
    download::SetDownloadDirectoryCommand(s.mainForm.Handle(), s.downloadDirectory);
}

void OnCloseButton() {
    State().mainForm.SetTimerPeriod(0);
    DestroyWindow(State().mainForm.Handle());
}

bool OnMainWindowClosing() {
    State().mainForm.SetTimerPeriod(0);
    DestroyWindow(State().mainForm.Handle());
    return false;
}

void OnMainWindowDestroyed() {
    State().mainForm.SetTimerPeriod(0);
    // The loader gives up its fetch at once; its last window steps are skipped.
    catalog::StopLoader();
    catalog::WaitForLoaderIdle(2000);
}

}  // namespace app
