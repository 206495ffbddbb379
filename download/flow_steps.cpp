#include "download/flow_steps.h"

#include "catalog/catalog_loader.h"
#include "catalog/ini_reader.h"
#include "download/download_paths.h"
#include "download/item_hash.h"
#include "download/messages.h"
#include "download/post_download.h"
#include "download/run_downloader.h"
#include "download/verify_file.h"
#include "form/message_box.h"
#include "sys/ensure_directory.h"
#include "sys/file_bytes.h"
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
    job.sha256 = ReadItemValue(title, L"SHA256");
    job.md5 = ReadItemValue(title, L"MD5");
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
    ExpectedHash expected;
    if (!ParseExpectedHash(job.sha256, job.md5, expected)) {
        form::ShowMessage(MalformedHashMessage(job.title), MB_OK | MB_ICONERROR);
        return JobOutcome::Failed;
    }
    std::wstring target = JobTarget(flow, job);
    flow.view.ResetProgress();
    flow.view.ShowJobTitle(job.title);
    // A file already there that the catalog's digests vouch for is the download.
    if (expected.Any() && sys::FileExists(target)) {
        Verdict verdict = VerifyFile(flow.view, target, expected);
        if (!flow.view.WindowOpen()) return JobOutcome::WindowGone;
        if (verdict == Verdict::Matches) return JobOutcome::Downloaded;
    }
    // Folders made here are the user's, Administrators' and SYSTEM's only: no other
    // account may change a download between its check and its start.
    sys::EnsureDirectory(flow.downloadDirectory, sys::FolderRights::UserAdministratorsSystem);
    if (job.file.find_first_of(L"\\/") != std::wstring::npos)
        sys::EnsureDirectory(DirectoryOfPath(target), sys::FolderRights::UserAdministratorsSystem);
    std::wstring refusal;
    RunOutcome outcome = RunDownloader(flow, target, job.address, job.checksum,
                                       flow.state.currentDownload.mode, expected, &refusal);
    if (!flow.view.WindowOpen()) return JobOutcome::WindowGone;
    if (outcome != RunOutcome::Cancelled) flow.view.ProgressEnded(outcome != RunOutcome::Completed);
    switch (outcome) {
        case RunOutcome::Completed:
            return JobOutcome::Downloaded;
        case RunOutcome::Cancelled:
            return JobOutcome::Cancelled;
        case RunOutcome::Mismatched:
            form::ShowMessage(HashMismatchMessage(job.title), MB_OK | MB_ICONERROR);
            break;
        case RunOutcome::Refused:
            form::ShowMessage(refusal, MB_OK | MB_ICONERROR);
            break;
        case RunOutcome::Failed:
            ReportDownloadFailure(flow, job);
            break;
    }
    return JobOutcome::Failed;
}

}  // namespace download
