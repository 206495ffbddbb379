#include "download/downloader_process.h"

#include <vector>

#include "download/downloader_environment.h"
#include "form/message_loop.h"
#include "sys/lock.h"
#include "sys/process.h"
#include "sys/win_handle.h"

namespace download {

namespace {

// A process that inherited the pipe from the downloader (under Wine, the console
// host it starts for it) can keep it open after the downloader has ended; its
// output is not waited for longer than this.
const DWORD kOutputGraceMs = 5000;

// The run this program is waiting for; null when none. Runs nest (a run's wait
// handles window messages), so each keeps the one it interrupted.
struct Run {
    HANDLE process = nullptr;
    bool endedByProgram = false;  // what it still had to say is no longer wanted
};
Run* running = nullptr;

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

}  // namespace

ProcessOutput RunDownloaderProcess(const std::wstring& application, const std::wstring& commandLine,
                                   const OutputHandler& onOutput) {
    ProcessOutput result;
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return result;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);  // only the child's end is inherited
    sys::Handle process = sys::StartProcess(
        {application, commandLine, true, writeEnd, true, DownloaderEnvironment(sys::ProgramEnvironment())});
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
        }
        DWORD woke = MsgWaitForMultipleObjects(count, waits, FALSE, timeout, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0 + 1 && !processEnded) {
            processEnded = true;
            endedAt = GetTickCount();
        } else if (woke == WAIT_OBJECT_0 + count) {
            form::ProcessPendingEvents(&quit);  // a quit request waits for the caller's loop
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

HANDLE RunningDownloader() {
    return running ? running->process : nullptr;
}

bool DownloaderRunning() {
    return running && WaitForSingleObject(running->process, 0) == WAIT_TIMEOUT;
}

void EndDownloader(UINT exitCode) {
    if (!DownloaderRunning()) return;
    running->endedByProgram = true;
    TerminateProcess(running->process, exitCode);
}

}  // namespace download
