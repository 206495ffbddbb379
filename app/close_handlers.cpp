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

}  // namespace

void OnCancelDownload() {
    if (!download::DownloaderRunning()) return;
    State().flows.cancelRequested = true;  // its partial file and control file stay
    download::EndDownloader(1);
}

void OnCloseButton() {
    if (download::DownloaderRunning()) {
        if (!UserAbandons(download::kCloseButtonQuestion)) return;
        download::EndDownloader(0);  // no completion text: the waiting flow deletes the partial file
    }
    State().mainForm.SetTimerPeriod(0);
    DestroyWindow(State().mainForm.Handle());
}

bool OnMainWindowClosing() {
    if (download::DownloaderRunning()) {
        if (!UserAbandons(download::kSystemCloseQuestion)) return false;
        download::EndDownloader(0);  // no completion text: the waiting flow deletes the partial file
    }
    State().mainForm.SetTimerPeriod(0);
    return true;  // the form destroys the window
}

void OnMainWindowDestroyed() {
    AppState& s = State();
    s.mainForm.SetTimerPeriod(0);
    // A download cannot outlive its window: nobody would see how it ends.
    download::EndDownloader(0);
    // The loader gives up its fetch at once; its last window steps are skipped.
    catalog::StopLoader();
    catalog::WaitForLoaderIdle(2000);
    // A message box open now would keep the program alive with no window.
    form::EndMessageBoxes();
}

}  // namespace app
