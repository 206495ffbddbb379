#include "download/flow_steps.h"

#include <memory>

#include "catalog/address_keys.h"
#include "catalog/catalog_loader.h"
#include "download/downloader_command.h"
#include "download/item_hash.h"
#include "download/target_checks.h"
#include "download/target_paths.h"
#include "download/transfer.h"
#include "download/transfer_server.h"
#include "download/transfer_verify.h"
#include "sys/ensure_directory.h"
#include "sys/error_text.h"
#include "sys/file_bytes.h"
#include "sys/file_facts.h"
#include "sys/folder_rights.h"
#include "sys/text.h"

namespace download {

namespace {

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
                MatchesServer(sys::FileSizeBytes(target), sys::FileWrittenSeconds(target), now);
    return same ? held : nullptr;
}

// The folders a job writes into, top down: the download folder and each sub-folder
// of its File.
std::vector<std::wstring> FoldersOnTheWay(const std::wstring& directory, const std::wstring& file) {
    std::vector<std::wstring> folders = {directory};
    for (size_t at = file.find_first_of(L"\\/"); at != std::wstring::npos;
         at = file.find_first_of(L"\\/", at + 1))
        folders.push_back(TargetPath(directory, file.substr(0, at)));
    return folders;
}

// Where the download is written or started from, the first that is a link: the
// folders on the way, the target, the partial file. Empty when none.
std::wstring LinkOnTheWay(const FlowContext& flow, const DownloadJob& job, const std::wstring& target) {
    std::vector<std::wstring> paths = FoldersOnTheWay(flow.downloadDirectory, job.file);
    paths.push_back(target);
    paths.push_back(PartialPath(target));
    for (const std::wstring& path : paths)
        if (!path.empty() && IsLink(path)) return path;
    return {};
}

// A folder on the way is there already and someone besides the user, Administrators
// and SYSTEM may change what it holds.
bool OthersMayChange(const std::wstring& directory, const std::wstring& file) {
    for (const std::wstring& folder : FoldersOnTheWay(directory, file))
        if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES &&
            !sys::OnlyTrustedMayChange(folder))
            return true;
    return false;
}

// Another account that may change the download folder could plant a DLL beside an
// installer or swap a file between its check and its start. Such a folder (or
// sub-folder of the File) gives way, for the rest of the run, to "<folder>-<user name>",
// made for the user, Administrators and SYSTEM alone; the user is told once. False
// when that one is open to others too.
bool SettleDownloadFolder(FlowContext& flow, const DownloadJob& job, Report& refused) {
    if (flow.downloadDirectory.empty() || !OthersMayChange(flow.downloadDirectory, job.file)) return true;
    std::wstring base = flow.downloadDirectory;
    if (base.size() > 3 && base.back() == L'\\') base.pop_back();
    std::wstring own = base + L"-" + sys::CurrentUserName();
    sys::EnsureDirectory(own, sys::FolderRights::UserAdministratorsSystem);
    if (OthersMayChange(own, job.file)) {
        refused = UnwritableFolderReport(own, kOthersMayChangeText);
        return false;
    }
    if (flow.state.folderReplacementTold != own) {
        flow.view.Tell(FolderReplacedMessage(flow.downloadDirectory, own), MessageKind::Warning);
        flow.state.folderReplacementTold = own;
    }
    flow.downloadDirectory = own;
    return true;
}

// The finished file goes to Windows, as a browser's downloads do, before anything uses it.
JobResult AsDownloaded(FlowState& state, const DownloadJob& job, const std::wstring& target,
                       sys::SharedHold held) {
    if (HandToWindows(target, DownloadAddress(job.address)) == sys::AttachmentVerdict::Blocked)
        return JobFailed(BlockedReport(job.title, target));
    state.lastDownloaded = target;
    return {JobOutcome::Downloaded, {}, std::move(held)};
}

}  // namespace

DownloadJob ReadJob(const catalog::IniSnapshot& catalog, const std::wstring& title, bool keyed) {
    auto read = [&](const std::wstring& key) { return std::wstring(catalog.Value(title, key)); };
    catalog::ChosenUrl chosen = catalog::ResolveDownloadKey(read);
    DownloadJob job;
    job.address = chosen.url;
    job.backups = catalog::BackupUrls(chosen.key, read);
    job.title = title;
    job.mode = 1;
    job.file = read(L"File");
    job.sha256 = read(catalog::DigestKeyOf(chosen.key));
    job.md5 = read(L"MD5");
    job.parameter = read(L"parameter");
    job.silent = sys::Trim(read(L"Silent"));
    job.digestChecked = !sys::IsBlank(job.sha256);
    job.digestRequired = keyed;
    return job;
}

void QueueJob(FlowState& state, const DownloadJob& job) {
    state.currentDownload = job;
    state.downloadQueue.push_back(job);
}

std::wstring JobTarget(const FlowContext& flow, const DownloadJob& job) {
    return TargetPath(flow.downloadDirectory, job.file);
}

namespace {

JobResult JobSteps(FlowContext& flow, const DownloadJob& job) {
    if (sys::Trim(job.file).empty())
        return JobFailed({MissingFileMessage(job.title), kMissingFileCause, MessageKind::Error});
    if (!IsConfinedFileValue(job.file))
        return JobFailed({UnsafeFileMessage(job.title, job.file), kUnsafeFileCause, MessageKind::Error});
    ExpectedHash expected;
    if (!ParseExpectedHash(job.sha256, job.md5, expected))
        return JobFailed({MalformedHashMessage(job.title), kMalformedHashCause, MessageKind::Error});
    // A signed catalog vouches for a file only through its SHA-256; MD5 alone can be forged.
    if (job.digestRequired && expected.sha256.empty()) return JobFailed(MissingDigestReport(job.title));
    JobUnderWay underWay(flow.state);
    flow.state.cancelRequested = false;
    Report refused;
    if (!SettleDownloadFolder(flow, job, refused)) return JobFailed(refused);
    std::wstring target = JobTarget(flow, job);
    std::wstring link = LinkOnTheWay(flow, job, target);
    if (!link.empty()) return JobFailed(LinkRefusedReport(job.title, link));
    if (sys::HasOtherNames(target)) return JobFailed(OtherNamesReport(job.title, target));
    if (sys::NamesFileByShortName(target) || sys::NamesFileByShortName(PartialPath(target)))
        return JobFailed(ShortNameReport(job.title, job.file));
    std::vector<std::wstring> addresses = {job.address};
    addresses.insert(addresses.end(), job.backups.begin(), job.backups.end());
    if (sys::FileExists(target)) {
        sys::SharedHold there = AlreadyThere(flow, target, addresses, expected);
        if (there) return AsDownloaded(flow.state, job, target, std::move(there));
        if (flow.state.StopRequested()) return {JobOutcome::Cancelled};
    }
    // Folders made here are the user's, Administrators' and SYSTEM's only: no other
    // account may change a download between its check and its start.
    sys::EnsureDirectory(flow.downloadDirectory, sys::FolderRights::UserAdministratorsSystem);
    if (job.file.find_first_of(L"\\/") != std::wstring::npos)
        sys::EnsureDirectory(DirectoryOfPath(target), sys::FolderRights::UserAdministratorsSystem);
    // Tried where the file goes, so a folder closed to the user is said as such, not as
    // a lack of space or a broken connection once the downloader fails in it.
    std::wstring folder = DirectoryOfPath(target);
    if (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();  // a drive's root keeps its backslash
    if (unsigned long error = sys::FolderWriteError(folder))
        return JobFailed(UnwritableFolderReport(folder, sys::SystemErrorText(error)));
    JobResult transferred = Transfer(flow, job.title, target, addresses, job.checksum, job.mode, expected);
    if (transferred.outcome != JobOutcome::Downloaded) return transferred;
    flow.view.ProgressEnded(false);
    return AsDownloaded(flow.state, job, target, std::move(transferred.held));
}

}  // namespace

JobResult FetchJob(FlowContext& flow, const DownloadJob& job) {
    // Nothing of the job before stays on the page, also behind a refusal's message.
    flow.view.ResetProgress();
    flow.view.ShowJobTitle(job.title);
    JobResult result = JobSteps(flow, job);
    // The window closes once the flow has ended: whatever the job came to, nothing
    // more is said or started.
    if (flow.state.quitRequested) return {JobOutcome::Cancelled};
    if (result.outcome == JobOutcome::Failed) flow.view.ProgressEnded(true);
    return result;
}

}  // namespace download
