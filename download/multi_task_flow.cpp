#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "app/app_state.h"
#include "download/download_flow.h"
#include "download/flow_steps.h"
#include "download/messages.h"
#include "download/plain_text.h"
#include "download/post_download.h"
#include "form/message_box.h"

namespace download {

namespace {

HWND ItemList() {
    return app::State().mainForm.Get(L"超级列表框1");
}

std::wstring RowTitle(HWND list, int row) {
    std::wstring text(1024, L'\0');
    LVITEMW item = {};
    item.iSubItem = 1;
    item.pszText = &text[0];
    item.cchTextMax = int(text.size());
    int n = int(SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    text.resize(n);
    return text;
}

std::vector<std::wstring> TickedTitles() {
    HWND list = ItemList();
    std::vector<std::wstring> titles;
    int rows = ListView_GetItemCount(list);
    for (int i = 0; i < rows; ++i)
        if (ListView_GetCheckState(list, i)) titles.push_back(RowTitle(list, i));
    return titles;
}

}  // namespace

void OnDownloadButton() {
    FlowGuard guard;
    if (!guard.first()) return;
    app::AppState& s = app::State();
    std::vector<std::wstring> titles = TickedTitles();
    if (titles.empty()) {
        form::ShowMessage(kNothingChosenMessage, MB_OK | MB_ICONWARNING, false);
        return;
    }
    ShowDownloadPage();
    s.downloadQueue.clear();
    for (const std::wstring& title : titles) {
        std::wstring address = ResolveItemAddress(title);
        if (IsBlank(address)) continue;  // nothing to download: skipped without a word
        s.downloadQueue.push_back(PrepareJob(title, address));
    }
    if (s.downloadQueue.empty()) {
        ShowListPage();
        form::ShowMessage(kNoDownloadInfoMessage, MB_OK | MB_ICONERROR);
        return;
    }

    bool failed = false;
    for (const DownloadJob& job : std::vector<DownloadJob>(s.downloadQueue)) {
        JobOutcome outcome = RunJob(job);
        if (outcome == JobOutcome::WindowGone) return;
        if (outcome == JobOutcome::Failed) {
            failed = true;
            continue;
        }
        StartDownloadedFile(JobTarget(job), ReadItemValue(job.title, L"parameter"));
    }
    ShowListPage();
    if (!failed) ShowCompletionMessage(L"");
}

void OnSelectAll() {
    HWND list = ItemList();
    bool tick = app::State().mainForm.IsChecked(L"选择框1");
    int rows = ListView_GetItemCount(list);
    for (int i = 0; i < rows; ++i) ListView_SetCheckState(list, i, tick);
}

}  // namespace download
