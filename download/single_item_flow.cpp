/*
 * Downloads one catalog item. It resolves the item's address, shows the download page, queues a
 * single job, and runs the queue. It then returns to the list page. Only when every job downloaded
 * does it start the file, if the user asked for that, and show the completion message.
 */
#include <windows.h>

#include "download/download_flow.h"
#include "download/flow_steps.h"
#include "download/messages.h"
#include "download/post_download.h"
#include "form/message_box.h"
#include "sys/text.h"

namespace download {

void DownloadSingleItem(FlowContext& flow, const std::wstring& title) {
    FlowGuard guard;
    // When the guard does not report a first entry, the call does nothing.
    if (!guard.first()) return;
    FlowState& s = flow.state;
    std::wstring address = ResolveItemAddress(title);
    // A blank address is refused with an error box before the page or the queue is touched.
    if (sys::IsBlank(address)) {
        form::ShowMessage(kNoAddressMessage, MB_OK | MB_ICONERROR);
        return;
    }
    flow.view.ShowDownloadPage(flow.downloadDirectory);
    // The queue is emptied so that only this item's job runs.
    s.downloadQueue.clear();
    std::wstring parameter = ReadItemValue(title, L"parameter");
    DownloadJob job = PrepareJob(s, title, address);
    // The target path is kept before the job is queued, so the finished file can be started from
    // it later.
    std::wstring runPath = JobTarget(flow, job);
    s.downloadQueue.push_back(job);

    bool done = true;
    // The loop walks a copy of the queue, so it is unaffected if the queue changes while a job
    // runs.
    for (const DownloadJob& queued : std::vector<DownloadJob>(s.downloadQueue)) {
        JobOutcome outcome = RunJob(flow, queued);
        // When the window is gone, the function returns without showing the list page or any
        // message.
        if (outcome == JobOutcome::WindowGone) return;
        if (outcome != JobOutcome::Downloaded) done = false;
        // A cancel stops the remaining jobs; done is already false.
        if (outcome == JobOutcome::Cancelled) break;
    }
    flow.view.ShowListPage();
    if (!done) return;
    if (flow.view.RunAfterDownload())
        StartDownloadedFile({runPath, parameter, flow.downloadDirectory, flow.view.OwnerWindow()});
    ShowCompletionMessage(title);
}

}  // namespace download
