#include "download/flow_post_download.h"

#include <deque>
#include <memory>

#include "download/shell_open.h"
#include "download/target_paths.h"
#include "sys/error_text.h"

namespace download {

sys::Handle StartDownloadedFile(DownloadView& view, const FileToStart& file) {
    ShellOpened opened = OpenThroughShell({L"open", file.path, file.parameter, file.directory, file.owner});
    if (opened.error == ERROR_CANCELLED) return {};  // the user said no to Windows' question
    if (opened.error) {
        std::wstring reason =
            FilledSystemText(sys::SystemErrorText(opened.error), FileNameOfPath(file.path, true));
        view.Tell(StartFailureMessage(file.path, reason), MessageKind::Warning);
        return {};
    }
    if (opened.process) WaitForInputIdle(opened.process.get(), 1000);
    return std::move(opened.process);
}

namespace {

// The files of multi-task runs that wait for their turn, on the window's thread.
struct Turns {
    std::deque<FileToStart> waiting;
    sys::Handle running;  // the file started last
    bool starting = false;
};

Turns& TheTurns() {
    static Turns* turns = new Turns();
    return *turns;
}

bool StillRunning(const sys::Handle& process) {
    return process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

void StartWaiting(DownloadView& view);

struct EndWatch {
    HANDLE process;
    DownloadView* view;
};

// Waits, off the window's thread, for a started file to end, then gives the next its turn.
DWORD WINAPI WatchForEnd(void* param) {
    std::unique_ptr<EndWatch> watch(static_cast<EndWatch*>(param));
    WaitForSingleObject(watch->process, INFINITE);
    CloseHandle(watch->process);
    DownloadView* view = watch->view;
    view->RunOnUiThread([view] { StartWaiting(*view); });
    return 0;
}

void Watch(DownloadView& view, HANDLE process) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0))
        return;
    auto* watch = new EndWatch{copy, &view};
    HANDLE thread = CreateThread(nullptr, 0, WatchForEnd, watch, 0, nullptr);
    if (thread) {
        CloseHandle(thread);
    } else {
        CloseHandle(copy);
        delete watch;
    }
}

// Starts the waiting files in order while none of them runs. A failed start's message
// lets window messages in, a watch's call among them: that one leaves it to this loop.
void StartWaiting(DownloadView& view) {
    Turns& t = TheTurns();
    if (t.starting) return;
    t.starting = true;
    while (!StillRunning(t.running) && !t.waiting.empty()) {
        FileToStart file = t.waiting.front();
        t.waiting.pop_front();
        if (!IsWindow(file.owner)) continue;
        t.running = StartDownloadedFile(view, file);
        if (StillRunning(t.running)) Watch(view, t.running.get());
    }
    t.starting = false;
}

}  // namespace

void StartInTurn(DownloadView& view, const FileToStart& file) {
    TheTurns().waiting.push_back(file);
    StartWaiting(view);
}

void ShowCompletionMessage(DownloadView& view, const std::wstring& title) {
    view.Tell(CompletionMessage(title), MessageKind::Information);
}

}  // namespace download
