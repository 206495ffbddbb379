#include "download/run_downloader.h"

#include <windows.h>

#include "download/command_line.h"
#include "download/download_directory.h"
#include "download/download_paths.h"
#include "download/downloader_executable.h"
#include "download/downloader_options.h"
#include "download/downloader_process.h"
#include "download/file_size.h"
#include "download/messages.h"
#include "download/progress_monitor.h"
#include "download/run_rules.h"
#include "download/verify_file.h"
#include "form/message_loop.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "sys/arguments.h"
#include "sys/file_bytes.h"
#include "sys/multibyte.h"
#include "sys/program_files.h"
#include "sys/system_proxy.h"

namespace download {

namespace {

const int kProgressPeriodMs = 500;

std::wstring FromSystemCodePage(const std::string& bytes) {
    if (bytes.empty()) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring text(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), &text[0], n);
    return text;
}

// The partial file stays only when aria2c can continue it from its own record of
// what it has; anything else (a small start, bytes of unknown origin) starts over.
void PreparePartial(const std::wstring& partial) {
    std::wstring control = ControlFilePath(partial);
    if (!sys::FileExists(partial)) return;
    if (KeepForResume(FileSizeBytes(partial)) && sys::FileExists(control)) return;
    DeleteFileW(partial.c_str());
    DeleteFileW(control.c_str());
}

void DiscardPartial(const std::wstring& partial) {
    DeleteFileW(partial.c_str());
    DeleteFileW(ControlFilePath(partial).c_str());
}

bool IsSystemLeadByte(unsigned char byte) {
    return IsDBCSLeadByteEx(CP_ACP, byte) != FALSE;
}

}  // namespace

RunOutcome RunDownloader(FlowContext& flow, const std::wstring& target, const std::wstring& url,
                         const std::wstring& checksum, int mode, const ExpectedHash& expected,
                         std::wstring* refusal) {
    DownloadView& view = flow.view;
    view.SetProgressBar(0);
    flow.state.checksumPhaseSeen = false;  // a new run has shown no check yet
    flow.state.cancelRequested = false;

    std::wstring partial = PartialPath(target);
    DownloaderCommand command;
    command.executable = sys::WorkDirectory() + L"\\Vuoaria2c.exe";
    command.outputName = OutputFileName(partial);
    command.url = DownloadAddress(url);
    command.allocation = AllocationMethod(DriveFileSystemName(target));
    command.checksum = checksum;
    command.directory = DirectoryOfPath(QualifyPath(partial));
    // Windows' proxy for the address, which an automatic configuration may take a
    // moment to give.
    sys::ProxyRoute proxy;
    form::RunKeepingWindowsAlive([&](const volatile LONG&) { proxy = sys::ProxyRouteFor(command.url); });
    if (!view.WindowOpen()) return RunOutcome::Cancelled;
    std::wstring line = sys::JoinArguments(WithOwnOptions(DownloaderArguments(command), proxy));
    // Refused runs leave everything as it was.
    if (!IsAcceptableAddress(url)) {
        if (refusal) *refusal = UnsafeAddressMessage(url);
        return RunOutcome::Refused;
    }
    if (!IsConfinedFileValue(command.outputName) || line.empty()) {
        if (refusal) *refusal = UnsafeFileMessage(L"", target);
        return RunOutcome::Refused;
    }
    // Held open for the whole run, so the file that runs is the one checked.
    sys::FileHandle executable =
        LockDownloaderExecutable(command.executable, form::ResourceBytes(IDR_DOWNLOADER));
    if (!executable) {
        if (refusal) *refusal = kDownloaderMismatchMessage;
        return RunOutcome::Refused;
    }

    PreparePartial(partial);
    view.SetOutputText(L"");
    view.SetProgressTimer(kProgressPeriodMs);
    // The newest chunk becomes the whole output text; a character that the pipe split
    // waits for its second byte.
    sys::CharacterCarry carry(IsSystemLeadByte);
    ProcessOutput run =
        RunDownloaderProcess(command.executable, line, [&view, &carry](const std::string& chunk) {
            std::string whole = carry.Take(chunk);
            if (!whole.empty() && view.WindowOpen()) view.SetOutputText(FromSystemCodePage(whole));
            return false;
        });
    executable.reset();
    view.SetProgressTimer(0);

    if (flow.state.cancelRequested) return RunOutcome::Cancelled;  // continued next time
    if (!DownloadCompleted(run.output) || !PassesSizeFloor(mode, FileSizeBytes(partial))) {
        DiscardPartial(partial);
        return RunOutcome::Failed;
    }
    if (expected.Any()) {
        Verdict verdict = VerifyFile(view, partial, expected);
        if (verdict != Verdict::Matches) {
            DiscardPartial(partial);
            return verdict == Verdict::Differs ? RunOutcome::Mismatched : RunOutcome::Failed;
        }
    }
    if (!MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DiscardPartial(partial);
        return RunOutcome::Failed;
    }
    return RunOutcome::Completed;
}

}  // namespace download
