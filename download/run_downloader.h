// One download through the downloader: prepares the target, runs the downloader
// with its output shown to the progress monitor, and judges the outcome.
#pragma once
#include <string>

namespace download {

// True when the download finished: the completion text ends the output (and, in
// mode 2, the file is over 1024 KiB). A failed download's file is deleted. When
// the run is refused before it starts (an address that is no web address, a
// downloader that is not the program's own copy) refusal gets the message to show.
bool RunDownloader(const std::wstring& target, const std::wstring& url, const std::wstring& checksum,
                   int mode, std::wstring* refusal = nullptr);

// Output callback: the newest chunk becomes the whole text of 编辑框1.
bool OnConsoleOutput(const std::string& chunk);

// The main window is still there (a close during a download destroys it while
// the flow still waits).
bool MainWindowOpen();

}  // namespace download
