#include "download/progress_monitor.h"

#include "download/downloader_output.h"
#include "download/downloader_process.h"

namespace download {

int ProgressBarWidth(int percent, int frameWidth) {
    int width = int(static_cast<long long>(percent) * frameWidth / 100);
    if (width < 0) width = 0;
    if (width > frameWidth) width = frameWidth;
    return width;
}

void ProgressTimerTick(DownloadView& view, FlowState& state) {
    if (!DownloaderRunning()) return;
    ProgressReadout r;
    if (!ReadProgress(view.OutputText(), r)) return;
    state.checksumPhaseSeen = r.verifying;
    view.ShowProgress(r);
    // A share of the file means a server has answered with it: its trouble is over.
    if (!r.percent.empty()) view.ShowNotice(L"");
}

}  // namespace download
