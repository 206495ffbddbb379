#include "download/flow_steps.h"

#include <memory>

#include "catalog/catalog_loader.h"
#include "download/ask_server.h"
#include "download/download_paths.h"
#include "download/file_size.h"
#include "download/item_hash.h"
#include "download/post_download.h"
#include "download/run_downloader.h"
#include "download/run_rules.h"
#include "download/verify_file.h"
#include "download/windows_checks.h"
#include "sys/ensure_directory.h"
#include "sys/file_bytes.h"
#include "sys/os_identity.h"

namespace download {

namespace {

bool flowRunning = false;

// Closing the window asks first while a job is fetched or checked.
class JobUnderWay {
public:
    explicit JobUnderWay(FlowState& state) : state_(state) { state_.jobUnderWay = true; }
    ~JobUnderWay() { state_.jobUnderWay = false; }
    JobUnderWay(const JobUnderWay&) = delete;
    JobUnderWay& operator=(const JobUnderWay&) = delete;

private:
    FlowState& state_;
};

JobResult Failed(const Report& report) {
    return {JobOutcome::Failed, report};
}

// A file already at the target is the download when the catalog's digests vouch for
// it, or, without digests, when the server says its file is that one. Answers it held
// as it was checked; nothing when it is not the download (or is open for writing).
sys::SharedHold AlreadyThere(FlowContext& flow, const std::wstring& target,
                             const std::vector<std::wstring>& addresses, const ExpectedHash& expected) {
    auto held = std::make_shared<sys::HeldFile>(sys::HeldFile::Open(target, sys::Hold::NoWritingNorRenaming));
    if (!*held) return {};
    if (expected.Any()) return VerifyFile(flow, *held, expected) == Verdict::Matches ? held : nullptr;
    ServerFacts now;
    bool same = AskServer(flow, addresses, now) &&
                MatchesServer(FileSizeBytes(target), FileWrittenSeconds(target), now);
    return same ? held : nullptr;
}

// Where the download is written or started from, the first that is a link: the
// folder, the File's own sub-folder, the target, the partial file. Empty when none.
std::wstring LinkOnTheWay(const FlowContext& flow, const std::wstring& target) {
    std::wstring folder = DirectoryOfPath(target);
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    for (const std::wstring& path : {flow.downloadDirectory, folder, target, PartialPath(target)})
        if (!path.empty() && IsLink(path)) return path;
    return {};
}

// The finished file goes to Windows, as a browser's downloads do, before anything uses it.
JobResult AsDownloaded(FlowState& state, const DownloadJob& job, const std::wstring& target,
                       sys::SharedHold held) {
    if (HandToWindows(target, DownloadAddress(job.address)) == sys::AttachmentVerdict::Blocked)
        return Failed(BlockedReport(job.title, target));
    state.lastDownloaded = target;
    return {JobOutcome::Downloaded, {}, std::move(held)};
}

}  // namespace

FlowGuard::FlowGuard() : first_(!flowRunning) {
    flowRunning = true;
}

FlowGuard::~FlowGuard() {
    if (first_) flowRunning = false;
}

DownloadJob ReadJob(const catalog::IniSnapshot& catalog, const std::wstring& title) {
    auto read = [&](const std::wstring& key) { return std::wstring(catalog.Value(title, key)); };
    sys::ChosenUrl chosen = sys::ResolveDownloadKey(read);
    DownloadJob job;
    job.address = chosen.url;
    job.backups = sys::BackupUrls(chosen.key, read);
    job.title = title;
    job.mode = 1;
    job.file = read(L"File");
    job.sha256 = read(L"SHA256");
    job.md5 = read(L"MD5");
    job.parameter = read(L"parameter");
    return job;
}

void QueueJob(FlowState& state, const DownloadJob& job) {
    state.currentDownload = job;
    state.downloadQueue.push_back(job);
}

std::wstring JobTarget(const FlowContext& flow, const DownloadJob& job) {
    return TargetPath(flow.downloadDirectory, job.file);
}

JobResult RunJob(FlowContext& flow, const DownloadJob& job) {
    if (!IsConfinedFileValue(job.file))
        return Failed({UnsafeFileMessage(job.title, job.file), kUnsafeFileCause, MessageKind::Error});
    ExpectedHash expected;
    if (!ParseExpectedHash(job.sha256, job.md5, expected))
        return Failed({MalformedHashMessage(job.title), kMalformedHashCause, MessageKind::Error});
    JobUnderWay underWay(flow.state);
    flow.state.cancelRequested = false;
    std::wstring target = JobTarget(flow, job);
    std::wstring link = LinkOnTheWay(flow, target);
    if (!link.empty()) return Failed(LinkRefusedReport(job.title, link));
    if (sys::NamesFileByShortName(target) || sys::NamesFileByShortName(PartialPath(target)))
        return Failed(ShortNameReport(job.title, job.file));
    std::vector<std::wstring> addresses = {job.address};
    addresses.insert(addresses.end(), job.backups.begin(), job.backups.end());
    flow.view.ResetProgress();
    flow.view.ShowJobTitle(job.title);
    if (sys::FileExists(target)) {
        sys::SharedHold there = AlreadyThere(flow, target, addresses, expected);
        if (!flow.view.WindowOpen()) return {JobOutcome::WindowGone};
        if (there) return AsDownloaded(flow.state, job, target, std::move(there));
        if (flow.state.cancelRequested) return {JobOutcome::Cancelled};
    }
    // Folders made here are the user's, Administrators' and SYSTEM's only: no other
    // account may change a download between its check and its start.
    sys::EnsureDirectory(flow.downloadDirectory, sys::FolderRights::UserAdministratorsSystem);
    if (job.file.find_first_of(L"\\/") != std::wstring::npos)
        sys::EnsureDirectory(DirectoryOfPath(target), sys::FolderRights::UserAdministratorsSystem);
    RunResult run =
        RunDownloader(flow, target, addresses, job.checksum, flow.state.currentDownload.mode, expected);
    if (!flow.view.WindowOpen()) return {JobOutcome::WindowGone};
    if (run.outcome != RunOutcome::Cancelled) flow.view.ProgressEnded(run.outcome != RunOutcome::Completed);
    std::wstring drive = flow.downloadDirectory.substr(0, 1);
    switch (run.outcome) {
        case RunOutcome::Completed:
            return AsDownloaded(flow.state, job, target, std::move(run.held));
        case RunOutcome::Cancelled:
            return {JobOutcome::Cancelled};
        case RunOutcome::Mismatched:
            return Failed({HashMismatchMessage(job.title), kHashMismatchCause, MessageKind::Error});
        case RunOutcome::Refused:
            return Failed({run.said, run.refusalCause, MessageKind::Error});
        case RunOutcome::SpaceShort:
            return Failed(SpaceShortReport(drive, run.neededBytes));
        case RunOutcome::Replaced:
            return Failed(ReplacedReport(job.title, target));
        case RunOutcome::MoveFailed:
            return Failed({MoveFailedMessage(job.title, target, run.said), MoveFailedCause(run.said),
                           MessageKind::Warning});
        case RunOutcome::Failed:
            break;
    }
    Report report = ReportDownloadFailure(flow, job, run.failure);
    report.mayPass = MayPassLater(run.failure.cause);
    return Failed(report);
}

}  // namespace download
