// The progress monitor: every tick of 时钟1 while the downloader runs shows the
// newest readout of its output on the download page.
#pragma once

namespace download {

// Handler of 时钟1's tick.
void ProgressTimerTick();

// Width of the bar 标签34: percent of the width of its frame 图片框9 (kept within it).
void SetProgressBar(int percent);

}  // namespace download
