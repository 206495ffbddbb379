// aria2c as a process: its executable checked and held, its start with the output
// captured, the wait for its end while the window stays responsive, and its stop. It
// is started directly, not through the command interpreter, so no argument can become
// a command.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "download/download_view.h"
#include "download/downloader_output.h"
#include "sys/win_handle.h"

namespace download {

// Checks the file at path against bytes and writes bytes there when it differs.
// Answers an open handle that lets nobody change, rename or delete the file until
// it is closed (keep it open until the process has started); empty when the file
// still differs or cannot be read, and when bytes is empty.
sys::FileHandle LockDownloaderExecutable(const std::wstring& path, const std::string& bytes);

// Gets each chunk of output as it arrives; answering true stops the wait at once.
using OutputHandler = std::function<bool(const std::string& chunk)>;

struct ProcessOutput {
    bool started = false;
    std::string output;  // every byte the child wrote, in order
    DWORD exitCode = 0;
};

// Starts aria2c, the executable, with the command line as the run built it
// (DownloaderCommandLine), hidden, and waits for its end with the progress timer
// running: each chunk of its output becomes the view's output text (a character the
// pipe split waits for its second byte). Answers the verdict on its whole output
// (JudgeRun); a downloader that could not be started is Cause::Other.
Failure WatchDownloader(DownloadView& view, const std::wstring& executable, const std::wstring& commandLine);

// Starts application with the (already quoted) command line, hidden, in the
// downloader's environment, and waits for its end. The wait sleeps until output
// arrives, the child ends or a window message comes, and handles the messages
// meanwhile. All output is read before it answers.
ProcessOutput StartAndWait(const std::wstring& application, const std::wstring& commandLine,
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
