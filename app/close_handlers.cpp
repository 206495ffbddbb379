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

bool StillRunning(HANDLE process) {
    return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

// Ends the downloader this program started, through its own handle (never some
// other process of the same name), and keeps a copy of that handle so the
// window's destruction can make sure it is gone. The waiting flow then finds the
// completion text missing and deletes the partial file.
void AbandonDownload() {
    HANDLE running = download::RunningDownloader();
    HANDLE copy = nullptr;
    if (!running || !DuplicateHandle(GetCurrentProcess(), running, GetCurrentProcess(), &copy, 0, FALSE,
                                     DUPLICATE_SAME_ACCESS))
        return;
    State().abandonedDownloader.reset(copy);
    TerminateProcess(copy, 0);
}

bool UserAbandons(const wchar_t* question) {
    return form::ShowMessage(question, MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

}  // namespace

void OnCancelDownload() {
    HANDLE running = download::RunningDownloader();
    if (!download::DownloaderRunning()) return;
    State().flows.cancelRequested = true;
    TerminateProcess(running, 1);  // its partial file and control file stay
}

void OnCloseButton() {
    if (download::DownloaderRunning()) {
        if (!UserAbandons(download::kCloseButtonQuestion)) return;
        AbandonDownload();
    }
    State().mainForm.SetTimerPeriod(0);
    DestroyWindow(State().mainForm.Handle());
}

bool OnMainWindowClosing() {
    if (download::DownloaderRunning()) {
        if (!UserAbandons(download::kSystemCloseQuestion)) return false;
        AbandonDownload();
    }
    State().mainForm.SetTimerPeriod(0);
    return true;  // the form destroys the window
}

void OnMainWindowDestroyed() {
    AppState& s = State();
    s.mainForm.SetTimerPeriod(0);
    if (StillRunning(s.abandonedDownloader.get())) TerminateProcess(s.abandonedDownloader.get(), 0);
    s.abandonedDownloader.reset();
    // A download cannot outlive its window: nobody would see how it ends.
    if (download::DownloaderRunning()) TerminateProcess(download::RunningDownloader(), 0);
    // The loader gives up its fetch at once; its last window steps are skipped.
    catalog::StopLoader();
    catalog::WaitForLoaderIdle(2000);
    // A message box open now would keep the program alive with no window.
    form::EndMessageBoxes();
}

}  // namespace app
