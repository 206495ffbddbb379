// Runs the downloader as a child process with its standard output and error
// captured, and waits for it while the window stays responsive. It stands where
// RunConsoleCommand stood, which went through the command interpreter: the
// downloader is started directly, so no argument can become a command.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace download {

// Gets each chunk of output as it arrives; answering true stops the wait at once.
using OutputHandler = std::function<bool(const std::string& chunk)>;

struct ProcessOutput {
    bool started = false;
    std::string output;  // every byte the child wrote, in order
    DWORD exitCode = 0;
};

// Starts application with the (already quoted) command line, hidden, and waits
// for its end. The wait sleeps until output arrives, the child ends or a window
// message comes, and handles the messages meanwhile. All output is read before it
// answers.
ProcessOutput RunDownloaderProcess(const std::wstring& application, const std::wstring& commandLine,
                                   const OutputHandler& onOutput);

// The process handle of the downloader this program is waiting for; null when none.
HANDLE RunningDownloader();

// The downloader this program started is still running.
bool DownloaderRunning();

// How long a downloader asked to stop may take to save what it has.
const DWORD kStopGraceMs = 3000;

// Asks the running downloader, if any, to stop as Ctrl+C in its console would: it
// saves its control file and ends. One still running kStopGraceMs later is ended
// through the program's own handle (never some other process of the same name). Its
// wait answers as soon as it has ended, without the rest of its output; the waiting
// flow decides what becomes of its partial file.
void StopDownloader();

}  // namespace download
