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

    bool failed = false;
    for (const DownloadJob& job : std::vector<DownloadJob>(s.downloadQueue)) {
        JobOutcome outcome = RunJob(flow, job);
        if (outcome == JobOutcome::WindowGone) return;
        if (outcome == JobOutcome::Failed) {
            failed = true;
            continue;
        }
        StartDownloadedFile(flow.view, JobTarget(flow, job), ReadItemValue(job.title, L"parameter"));
    }
    flow.view.ShowListPage();
    if (!failed) ShowCompletionMessage(L"");
}

}  // namespace download
