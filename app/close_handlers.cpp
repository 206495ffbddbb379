// Quitting: the close button, the system's close request and the destruction of
// the main window, with what they do to a download in progress.
#include <windows.h>

#include "app/app_events.h"
#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "catalog/catalog_loader.h"
#include "download/downloader_process.h"
#include "download/messages.h"
#include "form/message_box.h"

namespace app {

namespace {

// "否" is the default: one Enter too many keeps the download going.
bool UserAbandons(const wchar_t* question) {
    return form::ShowMessage(question, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) == IDYES;
}

// A download is fetched or its file checked: leaving it is asked first.
bool DownloadUnderWay() {
    return download::DownloaderRunning() || State().flows.jobUnderWay;
}

}  // namespace

void OnCancelDownload() {
    if (!DownloadUnderWay()) return;
    State().flows.cancelRequested = true;  // what it has fetched stays for the next try
    download::StopDownloader();
}

void OnCloseButton() {
    if (DownloadUnderWay()) {
        if (!UserAbandons(download::kCloseButtonQuestion)) return;
        download::StopDownloader();  // what it has fetched stays for the next try
    }
    State().mainForm.SetTimerPeriod(0);
    DestroyWindow(State().mainForm.Handle());
}

bool OnMainWindowClosing() {
    if (DownloadUnderWay()) {
        if (!UserAbandons(download::kSystemCloseQuestion)) return false;
        download::StopDownloader();  // what it has fetched stays for the next try
    }
    State().mainForm.SetTimerPeriod(0);
    return true;  // the form destroys the window
}

void OnMainWindowDestroyed() {
    AppState& s = State();
    s.mainForm.SetTimerPeriod(0);
    // A download cannot outlive its window: nobody would see how it ends.
    download::StopDownloader();
    // The loader gives up its fetch at once; its last window steps are skipped.
    catalog::StopLoader();
    catalog::WaitForLoaderIdle(2000);
    // A message box open now would keep the program alive with no window.
    form::EndMessageBoxes();
}

}  // namespace app
