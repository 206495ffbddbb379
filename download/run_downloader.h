// One download through the downloader: prepares the target, runs the downloader
// with its output shown to the progress monitor, and judges the outcome.
#pragma once
#include <string>

#include "download/download_view.h"

namespace download {

// True when the download finished: the completion text ends the output (and, in
// mode 2, the file is over 1024 KiB). A failed download's file is deleted. When
// the run is refused before it starts (an address that is no web address, a
// downloader that is not the program's own copy) refusal gets the message to show.
bool RunDownloader(FlowContext& flow, const std::wstring& target, const std::wstring& url,
                   const std::wstring& checksum, int mode, std::wstring* refusal = nullptr);

}  // namespace download
