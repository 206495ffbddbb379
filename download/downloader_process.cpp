#include "download/downloader_process.h"

#include <cstring>
#include <vector>

#include "download/downloader_command.h"
#include "form/message_loop.h"
#include "sys/lock.h"
#include "sys/multibyte.h"
#include "sys/process.h"
#include "sys/system_function.h"
#include "sys/win_handle.h"

namespace download {

namespace {

// A process that inherited the pipe from the downloader (under Wine, the console
// host it starts for it) can keep it open after the downloader has ended; its
// output is not waited for longer than this.
const DWORD kOutputGraceMs = 5000;

bool HoldsExactly(HANDLE file, const std::string& bytes) {
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size) || uint64_t(size.QuadPart) != bytes.size()) return false;
    std::string buffer(64 * 1024, '\0');
    size_t at = 0;
    DWORD got = 0;
    while (at < bytes.size() && ReadFile(file, &buffer[0], DWORD(buffer.size()), &got, nullptr) && got > 0) {
        if (got > bytes.size() - at || memcmp(buffer.data(), bytes.data() + at, got) != 0) return false;
        at += got;
    }
    return at == bytes.size();
}

// Read access for us, and sharing for readers only: the process start can still
// open the file to run it, nobody can write, rename or delete it meanwhile.
sys::FileHandle OpenLocked(const std::wstring& path) {
    return sys::FileHandle(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

bool Rewrite(const std::wstring& path, const std::string& bytes) {
    sys::FileHandle f(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD put = 0;
    return f && WriteFile(f.get(), bytes.data(), DWORD(bytes.size()), &put, nullptr) && put == bytes.size();
}

// The run this program is waiting for; null when none. Runs nest (a run's wait
// handles window messages), so each keeps the one it interrupted.
struct Run {
    HANDLE process = nullptr;
    bool endedByProgram = false;  // what it still had to say is no longer wanted
    bool stopAsked = false;       // asked to stop; ended hard once kStopGraceMs have passed
    DWORD stopAskedAt = 0;
};
Run* running = nullptr;

// A Ctrl+C sent to the downloader's console reaches this process too while it is
// attached there: it is ignored. Registered once and kept, since the event comes on a
// thread of its own, possibly after the console has been left.
BOOL WINAPI IgnoreCtrlC(DWORD event) {
    return event == CTRL_C_EVENT;
}

// Sends Ctrl+C into the console of the process: aria2c stops cleanly on it, saving its
// control file. False when that console cannot be reached (no console, or no
// AttachConsole before XP).
bool SendCtrlC(HANDLE process) {
    using GetId = DWORD(WINAPI*)(HANDLE);
    static const GetId processId = sys::SystemFunction<GetId>(L"kernel32.dll", "GetProcessId");
    static const bool ignoring = SetConsoleCtrlHandler(IgnoreCtrlC, TRUE) != FALSE;
    DWORD id = processId ? processId(process) : 0;
    if (!id || !ignoring) return false;
    // A process has one console at a time: one of its own (a test run from a
    // console) is left for the moment and its parent's taken up again after.
    bool hadConsole = FreeConsole() != FALSE;
    bool sent = AttachConsole(id) && GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    FreeConsole();
    if (hadConsole) AttachConsole(ATTACH_PARENT_PROCESS);
    return sent;
}

// Reads the pipe on a thread of its own, so the user-interface thread can sleep
// until there is something to do. Shared by both threads; the last one to let go
// frees it.
struct PipeReader {
    HANDLE pipe = nullptr;   // read end; closed with the reader
    HANDLE ready = nullptr;  // manual reset: chunks wait or the pipe has ended
    sys::CriticalSection lock;
    std::vector<std::string> chunks;
    bool ended = false;
    LONG refs = 2;
};

void Release(PipeReader* r) {
    if (InterlockedDecrement(&r->refs) != 0) return;
    CloseHandle(r->pipe);
    CloseHandle(r->ready);
    delete r;
}

void Hand(PipeReader* r, std::string chunk, bool ended) {
    sys::Lock lock(r->lock);
    if (!chunk.empty()) r->chunks.push_back(std::move(chunk));
    if (ended) r->ended = true;
    SetEvent(r->ready);
}

DWORD WINAPI ReadPipe(void* param) {
    auto* r = static_cast<PipeReader*>(param);
    try {
        std::string buffer(4096, '\0');
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(r->pipe, &buffer[0], DWORD(buffer.size()), &got, nullptr)) break;
            if (got) {
                Hand(r, buffer.substr(0, got), false);
            } else if (!PeekNamedPipe(r->pipe, nullptr, 0, nullptr, nullptr, nullptr)) {
                break;  // an empty read from a pipe whose writers are gone
            }
        }
    } catch (...) {
        // Out of memory: the output ends here, and with it the wait for it.
    }
    Hand(r, {}, true);
    Release(r);
    return 0;
}

// Takes what the reader has gathered; tells whether the pipe has ended.
bool Take(PipeReader* r, std::vector<std::string>& chunks) {
    sys::Lock lock(r->lock);
    chunks.swap(r->chunks);
    ResetEvent(r->ready);
    return r->ended;
}

// The progress monitor's period while the downloader runs.
const int kProgressPeriodMs = 500;

// aria2c writes in the system code page.
std::wstring FromSystemCodePage(const std::string& bytes) {
    if (bytes.empty()) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring text(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), &text[0], n);
    return text;
}

bool IsSystemLeadByte(unsigned char byte) {
    return IsDBCSLeadByteEx(CP_ACP, byte) != FALSE;
}

}  // namespace

sys::FileHandle LockDownloaderExecutable(const std::wstring& path, const std::string& bytes) {
    if (bytes.empty()) return {};
    for (int attempt = 0; attempt < 2; ++attempt) {
        sys::FileHandle f = OpenLocked(path);
        if (f && HoldsExactly(f.get(), bytes)) return f;
        f.reset();
        if (attempt == 0) Rewrite(path, bytes);  // in use elsewhere: the second look fails
    }
    return {};
}

ProcessOutput StartAndWait(const std::wstring& application, const std::wstring& commandLine,
                           const OutputHandler& onOutput) {
    ProcessOutput result;
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return result;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);  // only the child's end is inherited
    sys::ProcessStart start;
    start.application = application;
    start.commandLine = commandLine;
    start.hidden = true;
    start.output = writeEnd;
    start.endsWithProgram = true;
    start.endsOnCrash = true;
    start.environment = DownloaderEnvironment(sys::ProgramEnvironment());
    sys::Handle process = sys::StartProcess(start);
    CloseHandle(writeEnd);  // the child's copy is now the only writer
    if (!process) {
        CloseHandle(readEnd);
        return result;
    }
    result.started = true;

    auto* reader = new PipeReader;
    reader->pipe = readEnd;
    reader->ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = reader->ready ? CreateThread(nullptr, 0, ReadPipe, reader, 0, nullptr) : nullptr;
    if (!thread) {
        // Without a reader the child would block on a full pipe: end it.
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), INFINITE);
        reader->refs = 1;
        Release(reader);
        return result;
    }
    CloseHandle(thread);

    Run run;
    run.process = process.get();
    Run* previous = running;
    running = &run;
    form::QuitRequest quit;
    bool processEnded = false;
    DWORD endedAt = 0;
    std::vector<std::string> chunks;
    for (;;) {
        bool pipeEnded = Take(reader, chunks);
        bool stop = false;
        for (const std::string& chunk : chunks) {
            result.output += chunk;
            if (onOutput && onOutput(chunk)) {
                stop = true;
                break;
            }
        }
        chunks.clear();
        if (stop || (processEnded && (pipeEnded || run.endedByProgram))) break;
        HANDLE waits[2] = {reader->ready, process.get()};
        DWORD count = processEnded ? 1 : 2;
        DWORD timeout = INFINITE;
        if (processEnded) {
            DWORD waited = GetTickCount() - endedAt;
            timeout = waited < kOutputGraceMs ? kOutputGraceMs - waited : 0;
        } else if (run.stopAsked) {
            DWORD waited = GetTickCount() - run.stopAskedAt;
            timeout = waited < kStopGraceMs ? kStopGraceMs - waited : 0;
        }
        DWORD woke = MsgWaitForMultipleObjects(count, waits, FALSE, timeout, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0 + 1 && !processEnded) {
            processEnded = true;
            endedAt = GetTickCount();
        } else if (woke == WAIT_OBJECT_0 + count) {
            form::ProcessPendingEvents(&quit);  // a quit request waits for the caller's loop
        } else if (woke == WAIT_TIMEOUT && !processEnded) {
            TerminateProcess(process.get(), 1);  // asked to stop, and has not
        } else if (woke == WAIT_TIMEOUT || woke == WAIT_FAILED) {
            break;
        }
    }
    running = previous;
    GetExitCodeProcess(process.get(), &result.exitCode);
    Release(reader);
    if (quit.seen) PostQuitMessage(quit.code);
    return result;
}

Failure WatchDownloader(DownloadView& view, const std::wstring& executable, const std::wstring& commandLine) {
    view.SetOutputText(L"");
    view.SetProgressTimer(kProgressPeriodMs);
    // The newest chunk becomes the whole output text.
    sys::CharacterCarry carry(IsSystemLeadByte);
    ProcessOutput run = StartAndWait(executable, commandLine, [&view, &carry](const std::string& chunk) {
        std::string whole = carry.Take(chunk);
        if (!whole.empty()) view.SetOutputText(FromSystemCodePage(whole));
        return false;
    });
    view.SetProgressTimer(0);
    return run.started ? JudgeRun(run.exitCode, run.output) : Failure{Cause::Other};
}

HANDLE RunningDownloader() {
    return running ? running->process : nullptr;
}

bool DownloaderRunning() {
    return running && WaitForSingleObject(running->process, 0) == WAIT_TIMEOUT;
}

void StopDownloader() {
    if (!DownloaderRunning() || running->stopAsked) return;
    running->endedByProgram = true;
    running->stopAsked = true;
    running->stopAskedAt = GetTickCount();
    if (!SendCtrlC(running->process)) TerminateProcess(running->process, 1);
}

}  // namespace download
