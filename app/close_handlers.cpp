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

// The window closes: a flow that waits hears of it at its next step, ends without a
// word, and only then does the window go (Form::Close).
void Quit() {
    State().flows.quitRequested = true;
    download::StopDownloader();  // what it has fetched stays for the next try
    State().mainForm.SetTimerPeriod(0);
}

}  // namespace

void OnCancelDownload() {
    if (!DownloadUnderWay() && !State().flows.installsUnderWay) return;
    State().flows.cancelRequested = true;  // what it has fetched stays for the next try
    download::StopDownloader();
}

void OnCloseButton() {
    if (DownloadUnderWay() && !UserAbandons(download::kCloseButtonQuestion)) return;
    Quit();
    State().mainForm.Close();
}

bool OnMainWindowClosing() {
    if (DownloadUnderWay() && !UserAbandons(download::kSystemCloseQuestion)) return false;
    Quit();
    return true;  // the form closes the window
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
