// The program's one message pump: the modal loops of its windows and the waits
// that keep a window answering while work goes on.
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

namespace form {

// From now on, a control of this thread's windows that is not shown gets no key and no
// press of a mouse button, whichever loop takes them from the queue: one of a page that
// gave way to another (the list while a download runs) ignores what was queued for it
// before, or sent to it since. Releases and moves still pass, so no capture is left
// held. Windows call it as they are made.
void DropInputOfHiddenControlsOnThisThread();

// While one lives, input for its windows (keys for the one with the keyboard, presses of
// the mouse over one) stays in the queue, with the input behind it, for when the last
// hold is gone: a list being filled again answers no key or click until it is full. The
// pointer's moves and every other message are handled as before. Holds nest; on the
// window's thread only.
class InputHold {
public:
    explicit InputHold(std::vector<HWND> windows);
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
};

// A quit request taken out of the queue while waiting, for the caller to put back.
struct QuitRequest {
    bool seen = false;
    int code = 0;
};

// Processes the window messages waiting for this thread. A quit request ends it:
// put back at once for the outer message loop, or, given keep, kept there for the
// caller to put back (PostQuitMessage) when its own wait is over.
void ProcessPendingEvents(QuitRequest* keep = nullptr);

// Runs this thread's messages until window is gone or a quit request comes.
void RunMessageLoop(HWND window);

// Runs work on a helper thread while this thread keeps handling its messages, so
// its windows stay responsive; answers when work has ended. After each round of
// messages stillWanted is asked, and once it says no, stop is set for work to
// notice. Without a helper thread, work runs here.
void RunKeepingWindowsAlive(const std::function<void(const volatile LONG& stop)>& work,
                            const std::function<bool()>& stillWanted = {});

}  // namespace form
