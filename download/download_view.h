// What the download flows and the progress monitor ask of the window that shows
// them. The main window implements it (app/main_window_view.cpp); tests may record
// the calls. Every operation runs on the window's thread.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "download/download_job.h"
#include "download/downloader_output.h"
#include "download/message_view.h"
#include "download/messages.h"

namespace download {

// What the flows tell and ask the user goes through the MessageView it is.
class DownloadView : public MessageView {
public:
    virtual ~DownloadView() = default;

    // The page "正在下载" with its state label reset and the download directory shown.
    virtual void ShowDownloadPage(const std::wstring& downloadDirectory) = 0;
    // Back to the page "系统选择".
    virtual void ShowListPage() = 0;
    virtual void ShowJobTitle(const std::wstring& title) = 0;

    // The downloader's newest output, kept for the progress monitor.
    virtual void SetOutputText(const std::wstring& text) = 0;
    virtual std::wstring OutputText() = 0;
    // The figures of one readout; an empty figure leaves its label as it was.
    virtual void ShowProgress(const ProgressReadout& readout) = 0;
    virtual void SetProgressBar(int percent) = 0;
    // Every figure and the bar back to their empty state: a new job shows nothing old.
    virtual void ResetProgress() = 0;
    // "n/m": job n of m in a multi-task run; m 0 shows nothing.
    virtual void ShowJobCount(int n, int m) = 0;
    // The page while the item of this title installs unattended, install n of m: its
    // title as the one installed, no download figures.
    virtual void ShowInstalling(const std::wstring& title, int n, int m) = 0;
    // The download of a job has ended; failed shows it on the taskbar button too.
    virtual void ProgressEnded(bool failed) = 0;
    // A line of the page above the figures: what the server did while it is tried
    // again; empty hides it.
    virtual void ShowNotice(const std::wstring& text) = 0;
    // The page says the finished file is being checked against its digest.
    virtual void ShowVerifying() = 0;
    // The progress timer: period 0 stops it.
    virtual void SetProgressTimer(int periodMs) = 0;

    // "下载后运行软件" is ticked.
    virtual bool RunAfterDownload() = 0;
    // The window that owns what Windows shows for a started file.
    virtual HWND OwnerWindow() = 0;
    // Any thread: runs step on the window's thread and waits for it; nothing once the
    // window is gone.
    virtual void RunOnUiThread(const std::function<void()>& step) = 0;
    // The titles of the ticked rows of the multi-task list, in row order.
    virtual std::vector<std::wstring> TickedTitles() = 0;
    // Takes the ticks of these items off the multi-task list, in every category.
    virtual void Untick(const std::vector<std::wstring>& titles) = 0;
    // Lists the category or search shown again, its rows in the states of the latest
    // look at what is installed.
    virtual void ListShownAgain() = 0;
};

// What the flows remember between runs.
struct FlowState {
    std::vector<DownloadJob> downloadQueue;  // the jobs of the latest flow
    DownloadJob currentDownload;             // the job a flow prepared last
    bool checksumPhaseSeen = false;          // the last readout showed the file being checked
    bool cancelRequested = false;            // the user stopped the running download
    bool quitRequested = false;              // the user closes the window: the flow ends, saying nothing
    bool jobUnderWay = false;                // a job is being fetched or checked: closing asks first
    bool installsUnderWay = false;           // unattended installs run: a cancel skips those not yet begun
    std::wstring folderReplacementTold;      // the user's own folder the user was told downloads go to
    std::wstring lastDownloaded;             // the file the latest downloaded job left, full path

    // What a step that waited reads before it goes on: a cancelled job or a closing
    // window stops the job there.
    bool StopRequested() const { return cancelRequested || quitRequested; }
};

// What one flow works with.
struct FlowContext {
    DownloadView& view;
    FlowState& state;
    std::wstring downloadDirectory;  // as the flow started: every job of the flow goes there
};

}  // namespace download
