// The two download flows: one item from its row's button (single-download mode),
// or every ticked row of the multi-task list one after the other.
#pragma once
#include <string>

#include "download/download_view.h"

namespace download {

// Downloads one item of the catalog copy, named by its title.
void DownloadSingleItem(FlowContext& flow, const std::wstring& title);

// "下载选中软件" (图形按钮1): downloads the ticked rows of the multi-task list in row order.
void OnDownloadButton(FlowContext& flow);

}  // namespace download
