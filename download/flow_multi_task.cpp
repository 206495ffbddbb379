#include <algorithm>
#include <utility>
#include <vector>

#include "catalog/catalog_loader.h"
#include "catalog/installed_look.h"
#include "download/flow_post_download.h"
#include "download/flow_steps.h"
#include "download/flows.h"
#include "download/messages.h"
#include "download/unattended_install.h"
#include "sys/text.h"

namespace download {

namespace {

// What a batch of jobs came to.
struct Batch {
    bool ended = false;                                         // cancelled, or the window closes
    std::vector<std::wstring> done;                             // the titles downloaded
    std::vector<std::pair<std::wstring, std::wstring>> failed;  // title, cause
    std::vector<DownloadJob> mayPass;                           // the failed jobs worth another try
    std::vector<ToInstall> installs;                            // to install unattended, in turn
    std::vector<ToInstall> afterInstalls;                       // to start once those have ended

    // The titles of the files to install or start.
    std::vector<std::wstring> ToRun() const {
        std::vector<std::wstring> titles;
        for (const auto* list : {&installs, &afterInstalls})
            for (const ToInstall& item : *list) titles.push_back(item.title);
        return titles;
    }
};

// The titles but those kept.
std::vector<std::wstring> Without(const std::vector<std::wstring>& titles,
                                  const std::vector<std::wstring>& kept) {
    std::vector<std::wstring> rest;
    for (const std::wstring& title : titles)
        if (std::find(kept.begin(), kept.end(), title) == kept.end()) rest.push_back(title);
    return rest;
}

// Nobody need be there: a job that fails is listed at the end, and the run goes on.
Batch FetchBatch(FlowContext& flow, const std::vector<DownloadJob>& jobs) {
    Batch batch;
    // Two installers at once fail, so while some install unattended after the downloads,
    // the files started the normal way wait for them.
    bool installsAhead = std::any_of(jobs.begin(), jobs.end(), InstallsUnattended);
    for (size_t i = 0; i < jobs.size(); ++i) {
        flow.view.ShowJobCount(int(i) + 1, int(jobs.size()));
        JobResult result = FetchJob(flow, jobs[i]);
        if (result.outcome == JobOutcome::Cancelled) {  // the whole run stops
            flow.view.ShowListPage();
            batch.ended = true;
            return batch;
        }
        if (result.outcome == JobOutcome::Failed) {
            batch.failed.push_back({jobs[i].title, result.report.cause});
            if (result.report.mayPass) batch.mayPass.push_back(jobs[i]);
            continue;
        }
        batch.done.push_back(jobs[i].title);
        if (!flow.view.RunAfterDownload()) continue;
        FileToStart file{JobTarget(flow, jobs[i]), jobs[i].parameter, flow.downloadDirectory,
                         flow.view.OwnerWindow(), result.held};
        if (InstallsUnattended(jobs[i]))
            batch.installs.push_back({jobs[i].title, file, jobs[i].silent});
        else if (installsAhead)
            batch.afterInstalls.push_back({jobs[i].title, file});
        else
            StartInTurn(flow.view, file);
    }
    return batch;
}

}  // namespace

void OnDownloadButton(FlowContext& flow) {
    FlowState& s = flow.state;
    s.quitRequested = false;
    std::vector<std::wstring> titles = flow.view.TickedTitles();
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
    if (s.downloadQueue.empty()) {
        flow.view.ShowListPage();
        flow.view.Tell(kNoDownloadInfoMessage, MessageKind::Error);
        return;
    }

    std::vector<DownloadJob> jobs = s.downloadQueue;
    for (;;) {
        Batch batch = FetchBatch(flow, jobs);
        if (s.quitRequested) return;  // the window closes: nothing more to say
        // What is done is no longer ticked; what failed or was not reached stays, so
        // that trying it again is one click: also a file not installed (or, after a
        // cancel, not started), which the next run finds downloaded.
        if (batch.ended) {
            flow.view.Untick(Without(batch.done, batch.ToRun()));
            flow.view.Tell(BatchCancelledMessage(batch.done), MessageKind::Information);
            return;
        }
        std::vector<InstallResult> installed = InstallInTurn(flow, batch.installs);
        if (s.quitRequested) return;
        for (const ToInstall& item : batch.afterInstalls) StartInTurn(flow.view, item.file);
        flow.view.Untick(Without(batch.done, TitlesNotInstalled(installed)));
        flow.view.ShowListPage();
        if (!installed.empty()) {  // the rows say what is installed now
            catalog::LookAgainAtInstalled();
            flow.view.ListShownAgain();
        }
        std::wstring installSummary = InstallSummary(installed);
        if (batch.failed.empty()) {
            flow.view.Tell(CompletionMessage(L"") + installSummary,
                           AnyInstallFailed(installed) ? MessageKind::Warning : MessageKind::Information);
            return;
        }
        std::wstring summary = BatchSummaryMessage(int(batch.done.size()), batch.failed) + installSummary;
        if (batch.mayPass.empty()) {
            flow.view.Tell(summary, MessageKind::Warning);
            return;
        }
        if (!flow.view.Ask(BatchRetryQuestion(summary, int(batch.mayPass.size())),
                           DownloadView::Question::YesOrNo))
            return;
        jobs = batch.mayPass;  // again, as one batch
        flow.view.ShowDownloadPage(flow.downloadDirectory);
    }
}

}  // namespace download
