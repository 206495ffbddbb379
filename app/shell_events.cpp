// Interim handlers of the main window until the catalog loader, the custom
// controls and the download flows take them over.
#include "app/app_events.h"
#include "app/app_state.h"

namespace app {

void StartLoader() {
    // The loading panel over the lists, with its picture and message.
    form::Form& f = State().mainForm;
    f.SetLeft(L"图片框1", 1);
    f.SetTop(L"图片框1", 56);
    f.SetWidth(L"图片框1", 808);
    f.SetVisible(L"图片框1", true);
    f.SetText(L"透明标签6", L"正在获取云端列表,请稍候....");
    f.SetCurrentPage(L"选择夹1", 0);
}

void LoadCatalogOnUiThread() { StartLoader(); }

void AttachCustomControls() {}

void OnSetDownloadDirectory() {}

void OnCloseButton() {
    State().mainForm.SetTimerPeriod(0);
    DestroyWindow(State().mainForm.Handle());
}

bool OnMainWindowClosing() {
    State().mainForm.SetTimerPeriod(0);
    DestroyWindow(State().mainForm.Handle());
    return false;
}

void OnMainWindowDestroyed() { State().mainForm.SetTimerPeriod(0); }

}  // namespace app
