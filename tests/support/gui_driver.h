// Drives real windows as a user would: mouse messages, pumping, pixel read-back,
// and answering message boxes from a second thread.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

// Processes window messages for at least the given time.
void Pump(int milliseconds = 0);

// Pumps messages until the condition holds or the time is up; answers the condition.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Mouse messages as the system sends them to the window under the pointer.
void MouseMove(HWND window, int x, int y);
void LeftDown(HWND window, int x, int y);
void LeftUp(HWND window, int x, int y);
void Click(HWND window, int x, int y);

// A click of the real mouse at a point of the window's client area, queued as the
// system queues input: the window under the pointer gets it, or the one that holds
// the mouse capture.
void RealClick(HWND window, int x, int y);

// Keys as the system queues them for the window that has the keyboard: a key press
// (WM_KEYDOWN, WM_KEYUP) or typed characters (WM_CHAR). Posted only: the caller
// pumps them through the program's own message loop. Shift is held for the
// thread's key state (Shift+Tab) while shift is true.
void PostKey(WPARAM key);
void PostChars(const std::wstring& text);
void HoldShift(bool shift);
// Presses and releases of real keys, queued at once as the system queues what is typed:
// each goes to the window that has the keyboard when the program takes it from the queue.
void RealKeys(const std::vector<WORD>& keys);

// Client-area pixels as they are on screen (COLORREF, red in the lowest byte).
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    COLORREF at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};
Capture CaptureClient(HWND window);

// First descendant of parent whose window text is exactly text; 0 when none.
HWND FindChildByText(HWND parent, const std::wstring& text);
std::wstring WindowText(HWND window);

// The first visible top-level window of a process that match accepts; 0 when none.
HWND FindTopWindow(DWORD processId, const std::function<bool(HWND)>& match);

// A visible dialog box (message box, input box) of a process (this one unless given)
// with exactly that caption; 0 when there is none.
HWND FindDialog(const std::wstring& caption, DWORD processId = 0);

// Waits for the input box of a process (this one unless given), types text into it
// and presses the button (IDOK or IDCANCEL). False when no input box came.
bool AnswerInputBox(const std::wstring& text, int button, DWORD processId = 0, int timeoutMs = 10000);

// Watches for message boxes (dialog class with the given caption) of a process (this
// one unless given) on a thread of its own, records their texts and presses the given
// button (IDOK, IDYES, IDNO, ...). Stops watching on destruction.
class MessageBoxAnswerer {
public:
    explicit MessageBoxAnswerer(int button, const std::wstring& caption = L"提示", DWORD processId = 0);
    ~MessageBoxAnswerer();
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    void SetButton(int button) { button_ = button; }
    std::vector<std::wstring> Texts();  // texts of the boxes answered so far
    // Their icons: compare with LoadIconW(nullptr, IDI_WARNING) and the like.
    std::vector<HICON> Icons();
    // Waits (pumping this thread's messages) until count boxes have been answered.
    bool WaitForCount(size_t count, int timeoutMs = 10000);

private:
    void Run();
    std::atomic<int> button_;
    std::wstring caption_;
    DWORD processId_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::wstring> texts_;
    std::vector<HICON> icons_;
    std::thread thread_;
};

}  // namespace test
