// The progress monitor: every tick of the progress timer while the downloader runs
// shows the newest readout of its output on the download page.
#pragma once

#include "download/download_view.h"

namespace download {

// Handler of the progress timer's tick (时钟1).
void ProgressTimerTick(DownloadView& view, FlowState& state);

// Width of the progress bar for percent of its frame's width, kept within it.
int ProgressBarWidth(int percent, int frameWidth);

}  // namespace download
