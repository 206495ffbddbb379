#include "download/flow_steps.h"

#include "catalog/catalog_loader.h"
#include "catalog/ini_reader.h"
#include "download/download_paths.h"
#include "download/messages.h"
#include "download/post_download.h"
#include "download/run_downloader.h"
#include "form/message_box.h"
#include "sys/ensure_directory.h"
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

DownloadJob PrepareJob(FlowState& state, const std::wstring& title, const std::wstring& address) {
    DownloadJob& job = state.currentDownload;
    job.address = address;
    job.title = title;
    job.checksum.clear();
    job.mode = 1;
    job.file = ReadItemValue(title, L"File");
    return job;
}

std::wstring JobTarget(const FlowContext& flow, const DownloadJob& job) {
    return TargetPath(flow.downloadDirectory, job.file);
}

JobOutcome RunJob(FlowContext& flow, const DownloadJob& job) {
    if (!IsConfinedFileValue(job.file)) {
        form::ShowMessage(UnsafeFileMessage(job.title, job.file), MB_OK | MB_ICONERROR);
        return JobOutcome::Failed;
    }
    std::wstring target = JobTarget(flow, job);
    sys::EnsureDirectory(flow.downloadDirectory);
    if (job.file.find_first_of(L"\\/") != std::wstring::npos) sys::EnsureDirectory(DirectoryOfPath(target));
    flow.view.ShowJobTitle(job.title);
    std::wstring refusal;
    bool ok =
        RunDownloader(flow, target, job.address, job.checksum, flow.state.currentDownload.mode, &refusal);
    if (!flow.view.WindowOpen()) return JobOutcome::WindowGone;
    if (ok) return JobOutcome::Downloaded;
    if (refusal.empty())
        ReportDownloadFailure(flow, job);
    else
        form::ShowMessage(refusal, MB_OK | MB_ICONERROR);
    return JobOutcome::Failed;
}

}  // namespace download
