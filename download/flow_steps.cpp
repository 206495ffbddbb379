#include "download/flow_steps.h"

#include "app/app_state.h"
#include "app/ensure_directory.h"
#include "catalog/catalog_loader.h"
#include "catalog/ini_reader.h"
#include "download/download_paths.h"
#include "download/messages.h"
#include "download/post_download.h"
#include "download/run_downloader.h"
#include "form/message_box.h"
#include "sys/os_identity.h"

namespace download {

namespace {

bool flowRunning = false;

}  // namespace

FlowGuard::FlowGuard() : first_(!flowRunning) {
    flowRunning = true;
}

FlowGuard::~FlowGuard() {
    if (first_) flowRunning = false;
}

std::wstring ReadItemValue(const std::wstring& title, const wchar_t* key) {
    return catalog::ReadValue(catalog::CatalogCopyPath(), title, key);
}

std::wstring ResolveItemAddress(const std::wstring& title) {
    return sys::ResolveDownloadUrl(
        [&title](const std::wstring& key) { return ReadItemValue(title, key.c_str()); });
}

DownloadJob PrepareJob(const std::wstring& title, const std::wstring& address) {
    DownloadJob& job = app::State().currentDownload;
    job.address = address;
    job.title = title;
    job.checksum.clear();
    job.mode = 1;
    job.file = ReadItemValue(title, L"File");
    return job;
}

void ShowDownloadPage() {
    form::Form& f = app::State().mainForm;
    f.SetCurrentPage(L"选择夹1", 1);
    f.SetText(L"透明标签35", L"正在获取...");
    f.SetText(L"透明标签33", app::State().downloadDirectory);
}

std::wstring JobTarget(const DownloadJob& job) {
    return TargetPath(app::State().downloadDirectory, job.file);
}

JobOutcome RunJob(const DownloadJob& job) {
    app::AppState& s = app::State();
    if (!IsConfinedFileValue(job.file)) {
        form::ShowMessage(UnsafeFileMessage(job.title, job.file), MB_OK | MB_ICONERROR);
        return JobOutcome::Failed;
    }
    std::wstring target = JobTarget(job);
    app::EnsureDirectory(s.downloadDirectory);
    if (job.file.find_first_of(L"\\/") != std::wstring::npos) app::EnsureDirectory(DirectoryOfPath(target));
    s.mainForm.SetText(L"透明标签4", job.title);
    std::wstring refusal;
    bool ok = RunDownloader(target, job.address, job.checksum, s.currentDownload.mode, &refusal);
    if (!MainWindowOpen()) return JobOutcome::WindowGone;
    if (ok) return JobOutcome::Downloaded;
    if (refusal.empty())
        ReportDownloadFailure(job);
    else
        form::ShowMessage(refusal, MB_OK | MB_ICONERROR);
    return JobOutcome::Failed;
}

}  // namespace download
