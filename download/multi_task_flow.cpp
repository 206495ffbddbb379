#include <windows.h>

#include <vector>

#include "download/download_flow.h"
#include "download/flow_steps.h"
#include "download/messages.h"
#include "download/post_download.h"
#include "form/message_box.h"
#include "sys/text.h"

namespace download {

void OnDownloadButton(FlowContext& flow) {
    FlowGuard guard;
    if (!guard.first()) return;
    FlowState& s = flow.state;
    std::vector<std::wstring> titles = flow.view.TickedTitles();
    if (titles.empty()) {
        form::ShowMessage(kNothingChosenMessage, MB_OK | MB_ICONWARNING, false);
        return;
    }
    flow.view.ShowDownloadPage(flow.downloadDirectory);
    s.downloadQueue.clear();
    for (const std::wstring& title : titles) {
        std::wstring address = ResolveItemAddress(title);
        if (sys::IsBlank(address)) continue;  // nothing to download: skipped without a word
        s.downloadQueue.push_back(PrepareJob(s, title, address));
    }
    if (s.downloadQueue.empty()) {
        flow.view.ShowListPage();
        form::ShowMessage(kNoDownloadInfoMessage, MB_OK | MB_ICONERROR);
        return;
    }

    std::vector<DownloadJob> jobs = s.downloadQueue;
    std::vector<std::wstring> failed;
    int done = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        flow.view.ShowJobCount(int(i) + 1, int(jobs.size()));
        JobOutcome outcome = RunJob(flow, jobs[i]);
        if (outcome == JobOutcome::WindowGone) return;
        if (outcome == JobOutcome::Cancelled) {  // the whole run stops
            flow.view.ShowListPage();
            return;
        }
        if (outcome == JobOutcome::Failed) {
            failed.push_back(jobs[i].title);
            continue;
        }
        ++done;
        if (flow.view.RunAfterDownload())
            StartInTurn(flow.view, {JobTarget(flow, jobs[i]), ReadItemValue(jobs[i].title, L"parameter"),
                                    flow.downloadDirectory, flow.view.OwnerWindow()});
    }
    flow.view.ShowListPage();
    if (failed.empty())
        ShowCompletionMessage(L"");
    else
        form::ShowMessage(BatchSummaryMessage(done, failed), MB_OK | MB_ICONWARNING);
}

}  // namespace download
