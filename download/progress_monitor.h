// The progress monitor: every tick of the progress timer while the downloader runs
// shows the newest readout of its output on the download page.
#pragma once

#include "download/download_view.h"

namespace download {

// Each tick of the window's progress timer (DownloadView::SetProgressTimer), which runs
// while the downloader does.
void ProgressTimerTick(DownloadView& view, FlowState& state);

// Width of the progress bar for percent of its frame's width, kept within it.
int ProgressBarWidth(int percent, int frameWidth);

}  // namespace download
