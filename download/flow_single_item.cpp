/*
 * Downloads one catalog item through the same job steps the multi-task flow uses, with this job
 * alone in the queue. A failure that may pass is offered again until it succeeds or the user
 * declines. Only a downloaded file is then started, when the view asks for it, with the hold the
 * fetch returned, and its completion is told.
 */
#include "catalog/catalog_loader.h"
#include "download/flow_post_download.h"
#include "download/flow_steps.h"
#include "download/flows.h"
#include "download/messages.h"
#include "sys/text.h"

namespace download {

void DownloadSingleItem(FlowContext& flow, const std::wstring& title) {
    FlowState& s = flow.state;
    s.quitRequested = false;
    catalog::LoadedCatalog loaded = catalog::CurrentCatalog();
    DownloadJob job = ReadJob(catalog::IniSnapshot(loaded.doc), title, loaded.keyed);
    if (sys::IsBlank(job.address)) {
        flow.view.Tell(kNoAddressMessage, MessageKind::Error);
        return;
    }
    flow.view.ShowDownloadPage(flow.downloadDirectory);
    s.downloadQueue.clear();
    QueueJob(s, job);

    bool done = true;
    sys::SharedHold held;
    // The loop runs over a copy of downloadQueue, so it does not depend on the queue staying as it
    // is while a job runs.
    for (const DownloadJob& queued : std::vector<DownloadJob>(s.downloadQueue)) {
        JobResult result = FetchJob(flow, queued);
        // A failure that may pass is offered again, as often as the user asks; the answer
        // 取消 is the end of it, with nothing more to say.
        bool declined = false;
        while (result.outcome == JobOutcome::Failed && result.report.mayPass && !declined) {
            declined = !flow.view.Ask(result.report.message, DownloadView::Question::RetryOrCancel);
            if (!declined) result = FetchJob(flow, queued);
        }
        held = result.held;
        // A declined retry ends without a word; a failure that may not pass, including one a retry
        // ended in, is told here with its own kind.
        if (result.outcome == JobOutcome::Failed && !declined)
            flow.view.Tell(result.report.message, result.report.kind);
        if (result.outcome != JobOutcome::Downloaded) done = false;
        if (result.outcome == JobOutcome::Cancelled) break;
    }
    flow.view.ShowListPage();
    if (!done) return;
    if (flow.view.RunAfterDownload())
        StartDownloadedFile(flow.view, {JobTarget(flow, job), job.parameter, flow.downloadDirectory,
                                        flow.view.OwnerWindow(), held});
    ShowCompletionMessage(flow.view, title);
}

}  // namespace download
