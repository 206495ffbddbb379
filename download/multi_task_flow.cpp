/*
 * Runs a multi-task download. The ticked titles are read from the current catalog into jobs, and
 * jobs whose address is blank are dropped. The queued jobs then run one after another. A failed
 * job is recorded with its cause and the run goes on, while a cancel or a closed window ends the
 * run at once. The run closes with either the completion message or a summary of what was done and
 * what failed.
 */
#include <utility>
#include <vector>

#include "catalog/catalog_loader.h"
#include "download/download_flow.h"
#include "download/flow_steps.h"
#include "download/messages.h"
#include "download/post_download.h"
#include "sys/text.h"

namespace download {

void OnDownloadButton(FlowContext& flow) {
    FlowGuard guard;
    if (!guard.first()) return;
    FlowState& s = flow.state;
    std::vector<std::wstring> titles = flow.view.TickedTitles();
    // Nothing ticked warns and leaves the list page untouched, since the download page has not
    // been shown yet.
    if (titles.empty()) {
        flow.view.Tell(kNothingChosenMessage, MessageKind::Warning, false);
        return;
    }
    flow.view.ShowDownloadPage(flow.downloadDirectory);
    s.downloadQueue.clear();
    catalog::LoadedCatalog loaded = catalog::CurrentCatalog();
    catalog::IniSnapshot catalog(loaded.doc);
    for (const std::wstring& title : titles) {
        DownloadJob job = ReadJob(catalog, title, loaded.keyed);
        if (sys::IsBlank(job.address)) continue;  // nothing to download: skipped without a word
        QueueJob(s, job);
    }
    // The download page is already showing here, so the list page is brought back before the error
    // is told.
    if (s.downloadQueue.empty()) {
        flow.view.ShowListPage();
        flow.view.Tell(kNoDownloadInfoMessage, MessageKind::Error);
        return;
    }

    // Nobody need be there: a job that fails is listed at the end, and the run goes on.
    std::vector<DownloadJob> jobs = s.downloadQueue;
    std::vector<std::pair<std::wstring, std::wstring>> failed;
    int done = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        // The count is one-based, so the second of three jobs shows as 2 of 3.
        flow.view.ShowJobCount(int(i) + 1, int(jobs.size()));
        JobResult result = RunJob(flow, jobs[i]);
        // A closed window returns at once, with no page change and no message.
        if (result.outcome == JobOutcome::WindowGone) return;
        if (result.outcome == JobOutcome::Cancelled) {  // the whole run stops
            flow.view.ShowListPage();
            return;
        }
        if (result.outcome == JobOutcome::Failed) {
            failed.push_back({jobs[i].title, result.report.cause});
            continue;
        }
        ++done;
        // Each finished file is started right after its own job, with the value RunJob held,
        // before the next job begins.
        if (flow.view.RunAfterDownload())
            StartInTurn(flow.view, {JobTarget(flow, jobs[i]), jobs[i].parameter, flow.downloadDirectory,
                                    flow.view.OwnerWindow(), result.held});
    }
    // With no failures, the completion text is told with an empty title; otherwise the summary
    // gives the done count and each failed title with its cause.
    flow.view.ShowListPage();
    if (failed.empty())
        ShowCompletionMessage(flow.view, L"");
    else
        flow.view.Tell(BatchSummaryMessage(done, failed), MessageKind::Warning);
}

}  // namespace download
