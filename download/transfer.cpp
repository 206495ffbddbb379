#include "download/transfer.h"

#include <windows.h>

#include <memory>
#include <optional>

#include "download/downloader_command.h"
#include "download/downloader_output.h"
#include "download/downloader_process.h"
#include "download/messages.h"
#include "download/target_directory.h"
#include "download/target_paths.h"
#include "download/transfer_record.h"
#include "download/transfer_rules.h"
#include "download/transfer_server.h"
#include "download/transfer_verify.h"
#include "form/message_loop.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "sys/error_text.h"
#include "sys/file_bytes.h"
#include "sys/file_facts.h"
#include "sys/program_files.h"
#include "sys/system_proxy.h"
#include "sys/text.h"

namespace download {

namespace {

// Tries of addresses whose failure may pass (unreachable, broken off, a server error),
// the first included, with a short pause before the second. With the downloader's own
// retries a server that keeps failing is told to the user within seconds.
const int kRounds = 2;
const DWORD kRoundPauseMs = 3000;

// aria2c writes its control file under a temporary name first; one stopped meanwhile
// (or on a full disk) leaves that behind.
void RemoveControlLeftover(const std::wstring& partial) {
    DeleteFileW((ControlFilePath(partial) + L"__temp").c_str());
}

void DiscardPartial(const std::wstring& partial) {
    DeleteFileW(partial.c_str());
    DeleteFileW(ControlFilePath(partial).c_str());
    DeleteFileW(RecordPath(partial).c_str());
    RemoveControlLeftover(partial);
}

PartialFile LookAt(const std::wstring& partial) {
    PartialFile found;
    found.exists = sys::FileExists(partial);
    found.bytes = sys::FileSizeBytes(partial);
    found.written = sys::FileWrittenSeconds(partial);
    found.controlFile = sys::FileExists(ControlFilePath(partial));
    std::string record = sys::ReadFileBytes(RecordPath(partial), 4096);
    found.recorded = !record.empty() && ParsePartialRecord(record, found.record);
    return found;
}

void SaveRecord(const std::wstring& partial, PartialRecord record) {
    record.saved = sys::NowSeconds();
    sys::WriteFileBytes(RecordPath(partial), FormatPartialRecord(record));
}

// Waits while the window stays responsive; false when the user cancelled or closed
// the window meanwhile.
bool Pause(FlowContext& flow, DWORD ms) {
    form::RunKeepingWindowsAlive(
        [ms](const volatile LONG& stop) {
            for (DWORD waited = 0; waited < ms && !stop; waited += 50) Sleep(50);
        },
        [&flow] { return !flow.state.StopRequested(); });
    return !flow.state.StopRequested();
}

// The partial file's share that the downloader holds, shown before its first readout
// (which knows nothing of it until the server has answered).
void ShowHeldShare(DownloadView& view, const std::wstring& partial) {
    std::string control = sys::ReadFileBytes(ControlFilePath(partial), 1024 * 1024);
    uint64_t held = 0, total = 0;
    if (ReadControlFile(control, held, total)) view.ShowProgress(HeldReadout(held, total));
}

JobResult Cancelled() {
    return {JobOutcome::Cancelled};
}

// Nothing ran: everything stays as it was.
JobResult Refusal(const std::wstring& message, const wchar_t* cause) {
    return JobFailed({message, cause, MessageKind::Error});
}

// The downloader did not finish, or the file is too small or unreadable: the cause the
// downloader named, else the space of the download drive or a check of the file seen
// failing, in that order.
JobResult DownloadFailed(const FlowContext& flow, const std::wstring& title, const Failure& failure) {
    std::wstring drive = flow.downloadDirectory.substr(0, 1);
    int64_t free = sys::FreeBytes(drive + L":\\");
    Report report = DownloadFailureReport(failure, free < 0 ? -1 : free / 1024, flow.state.checksumPhaseSeen,
                                          title, drive);
    report.mayPass = MayPassLater(failure.cause);
    return JobFailed(report);
}

// What one try came to: the downloader's verdict (Cause::None: the whole file lies in
// the partial file), unless the try ended the job, which ended then holds.
struct Attempt {
    Failure failure;
    std::optional<JobResult> ended;
};

// One try (round of kRounds) of a group of addresses: the downloader's command line is
// built once, with Windows' proxy for the address, and started as it is; what the
// server says now decides whether the partial file is continued, and a server error or
// a refused connection is shown at once; a drive that cannot hold the rest stops it
// before a byte is written. A command line that cannot be built changes nothing.
Attempt TryAddresses(FlowContext& flow, const DownloaderCommand& command, const std::wstring& target,
                     const std::vector<std::wstring>& addresses, bool anySource, int round) {
    std::wstring partial = PartialPath(target);
    // Windows' proxy for the address, which an automatic configuration may take a
    // moment to give.
    DownloaderCommand addressed = WithAddresses(command, addresses);
    form::RunKeepingWindowsAlive(
        [&](const volatile LONG&) { addressed.proxy = sys::ProxyRouteFor(addressed.url); });
    if (flow.state.StopRequested()) return {{}, Cancelled()};
    std::wstring commandLine = DownloaderCommandLine(addressed);
    if (commandLine.empty()) return {{}, Refusal(UnsafeFileMessage(L"", target), kUnsafeFileCause)};
    ServerFacts now;
    std::wstring answered = addresses.front();
    Failure trouble;
    bool known = AskServer(flow, addresses, now, &answered, &trouble);
    if (flow.state.StopRequested()) return {{}, Cancelled()};
    if (trouble.cause != Cause::None) flow.view.ShowNotice(RetryingNotice(trouble, round, kRounds));
    // A partial file (or its control file or record) that has another name is some other
    // file too: writing on would change that one. Only this name goes.
    for (const std::wstring& path : {partial, ControlFilePath(partial), RecordPath(partial)})
        if (sys::HasOtherNames(path)) DiscardPartial(partial);
    PartialFile found = LookAt(partial);
    PartialRecord record;
    record.source = SourceOf(answered);
    switch (ChoosePartial(found, known ? &now : nullptr, record.source, anySource, sys::NowSeconds())) {
        case PartialChoice::Finished:
            return {};
        case PartialChoice::StartAfresh:
            DiscardPartial(partial);
            found = PartialFile();
            break;
        case PartialChoice::Continue:
            ShowHeldShare(flow.view, partial);
            break;
    }
    if (known && now.length > found.bytes) {
        uint64_t needed = now.length - found.bytes;
        int64_t free = sys::FreeBytes(DirectoryOfPath(partial));
        if (free >= 0 && uint64_t(free) < needed)
            return {{}, JobFailed(SpaceShortReport(flow.downloadDirectory.substr(0, 1), needed))};
    }
    record.facts = known ? now : found.record.facts;
    SaveRecord(partial, record);

    Failure failure = WatchDownloader(flow.view, command.executable, commandLine);
    RemoveControlLeftover(partial);
    if (!sys::FileExists(partial)) DiscardPartial(partial);  // nothing came: no record of it either
    if (failure.cause == Cause::None) {
        // Recorded even when the user has meanwhile asked to stop or quit (the transfer
        // may complete while the question is open): the next try checks and moves it.
        record.complete = true;
        if (!record.facts.length) record.facts.length = sys::FileSizeBytes(partial);
        SaveRecord(partial, record);
    }
    if (flow.state.StopRequested()) return {{}, Cancelled()};       // what it has stays
    if (failure.cause == Cause::Checksum) DiscardPartial(partial);  // its bytes are wrong
    return {failure};
}

// What lies at the target after the move is the file checked: the same file (its
// identity), or, where the file system gives a moved file another identity (FAT),
// the same bytes. Unknown when the second check was given up.
Verdict PlacedAsChecked(FlowContext& flow, const sys::HeldFile& checked, const sys::HeldFile& placed,
                        const ExpectedHash& expected) {
    if (!placed) return Verdict::Differs;
    if (placed.SameFileAs(checked) || !expected.Any()) return Verdict::Matches;
    return VerifyFile(flow, placed, expected);
}

// The transfer is complete: the file is checked and only then takes the target's place.
JobResult Finish(FlowContext& flow, const std::wstring& title, const std::wstring& target,
                 const std::wstring& partial, int mode, const ExpectedHash& expected) {
    const Failure unfinished{Cause::Other};
    if (!PassesSizeFloor(mode, sys::FileSizeBytes(partial))) {
        DiscardPartial(partial);
        return DownloadFailed(flow, title, unfinished);
    }
    // Nobody writes to it from here on; a file open for writing elsewhere, or a link put
    // in its place, is not taken (it stays for the next try).
    sys::HeldFile checked = sys::HeldFile::Open(partial, sys::Hold::NoWriting);
    if (!checked) return DownloadFailed(flow, title, unfinished);
    if (expected.Any()) {
        Verdict verdict = VerifyFile(flow, checked, expected);
        if (verdict == Verdict::Differs) {
            checked = sys::HeldFile();
            DiscardPartial(partial);
            return JobFailed({HashMismatchMessage(title), kHashMismatchCause, MessageKind::Warning});
        }
        if (verdict == Verdict::Unknown)  // it stays, to be checked at the next try
            return flow.state.StopRequested() ? Cancelled() : DownloadFailed(flow, title, unfinished);
    }
    if (!MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        // The finished file stays for the next try.
        std::wstring reason = sys::SystemErrorText(GetLastError());
        return JobFailed(
            {MoveFailedMessage(title, target, reason), MoveFailedCause(reason), MessageKind::Warning});
    }
    DeleteFileW(RecordPath(partial).c_str());
    DeleteFileW(ControlFilePath(partial).c_str());
    auto placed =
        std::make_shared<sys::HeldFile>(sys::HeldFile::Open(target, sys::Hold::NoWritingNorRenaming));
    switch (PlacedAsChecked(flow, checked, *placed, expected)) {
        case Verdict::Matches:
            return {JobOutcome::Downloaded, {}, std::move(placed)};
        case Verdict::Differs:  // not what was checked: it is not left where the download belongs
            *placed = sys::HeldFile();
            DeleteFileW(target.c_str());
            return JobFailed(ReplacedReport(title, target));
        case Verdict::Unknown:
            break;
    }
    return flow.state.StopRequested() ? Cancelled() : DownloadFailed(flow, title, unfinished);
}

}  // namespace

JobResult Transfer(FlowContext& flow, const std::wstring& title, const std::wstring& target,
                   const std::vector<std::wstring>& addresses, const std::wstring& checksum, int mode,
                   const ExpectedHash& expected) {
    DownloadView& view = flow.view;
    view.SetProgressBar(0);
    flow.state.checksumPhaseSeen = false;  // a new run has shown no check yet
    flow.state.cancelRequested = false;

    std::wstring partial = PartialPath(target);
    DownloaderCommand command;
    command.executable = DownloaderPath(sys::WorkDirectory());
    command.outputName = OutputFileName(partial);
    command.allocation = AllocationMethod(DriveFileSystemName(target));
    command.checksum = checksum;
    command.directory = DirectoryOfPath(QualifyPath(partial));
    bool anySource = expected.Any() || !sys::IsBlank(checksum);
    std::vector<std::vector<std::wstring>> groups = AddressGroups(addresses, anySource);
    // Refused runs leave everything as it was.
    if (addresses.empty()) return Refusal(UnsafeAddressMessage(L""), kUnsafeAddressCause);
    for (const std::wstring& address : addresses)
        if (!IsAcceptableAddress(address)) return Refusal(UnsafeAddressMessage(address), kUnsafeAddressCause);
    if (!IsConfinedFileValue(command.outputName))
        return Refusal(UnsafeFileMessage(L"", target), kUnsafeFileCause);
    // Held open while the downloader runs, so the file that runs is the one checked.
    sys::FileHandle executable =
        LockDownloaderExecutable(command.executable, form::ResourceBytes(IDR_DOWNLOADER));
    if (!executable) return Refusal(kDownloaderMismatchMessage, kDownloaderMismatchCause);

    // Each group has its rounds before the next is tried, so a partial file goes on from
    // the address it came from; an address nobody answers at, or whose server fails,
    // gives way to the next at once.
    Failure last{Cause::Other};
    bool transferred = false;
    for (size_t g = 0; g < groups.size() && !transferred; ++g) {
        for (int round = 1; round <= kRounds; ++round) {
            if (round > 1 && !Pause(flow, kRoundPauseMs)) return Cancelled();
            Attempt attempt = TryAddresses(flow, command, target, groups[g], anySource, round);
            if (attempt.ended) return *attempt.ended;
            transferred = attempt.failure.cause == Cause::None;
            if (transferred) break;
            last = attempt.failure;
            Cause cause = last.cause;
            bool nextGroup = g + 1 < groups.size() && cause != Cause::ConnectionLost;
            if (!WorthAnotherRound(cause) || nextGroup || round == kRounds) break;
            flow.view.ShowNotice(RetryingNotice(last, round + 1, kRounds));
        }
    }
    executable.reset();
    if (!transferred) return DownloadFailed(flow, title, last);
    // The whole file is shown as arrived before anything checks it, also one that came
    // before the first readout.
    view.ShowProgress(TransferredReadout(sys::FileSizeBytes(partial)));
    return Finish(flow, title, target, partial, mode, expected);
}

}  // namespace download
