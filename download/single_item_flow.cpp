#include <windows.h>

#include "app/app_state.h"
#include "download/download_flow.h"
#include "download/flow_steps.h"
#include "download/messages.h"
#include "download/plain_text.h"
#include "download/post_download.h"
#include "form/message_box.h"

namespace download {

void OnRowDownloadButton(int rowIndex) {
    DownloadSingleItem(app::State().itemListBox.GetItem(rowIndex).title);
}

void ShowListPage() {
    app::State().mainForm.SetCurrentPage(L"选择夹1", 0);
}

void DownloadSingleItem(const std::wstring& title) {
    FlowGuard guard;
    if (!guard.first()) return;
    app::AppState& s = app::State();
    std::wstring address = ResolveItemAddress(title);
    if (IsBlank(address)) {
        form::ShowMessage(kNoAddressMessage, MB_OK | MB_ICONERROR);
        return;
    }
    ShowDownloadPage();
    s.downloadQueue.clear();
    std::wstring parameter = ReadItemValue(title, L"parameter");
    DownloadJob job = PrepareJob(title, address);
    std::wstring runPath = JobTarget(job);
    s.downloadQueue.push_back(job);

    bool failed = false;
    for (const DownloadJob& queued : std::vector<DownloadJob>(s.downloadQueue)) {
        JobOutcome outcome = RunJob(queued);
        if (outcome == JobOutcome::WindowGone) return;
        if (outcome == JobOutcome::Failed) failed = true;
    }
    ShowListPage();
    if (failed) return;
    StartDownloadedFile(runPath, parameter);
    ShowCompletionMessage(title);
}

}  // namespace download
