/*
 * Drives a test's windows as a user would. It sends or posts mouse and key messages, queues real
 * input through SendInput, reads client pixels back through a top-down DIB section, and finds
 * windows by text, caption and class. Waiting works by polling: Pump runs the calling thread's
 * message loop for a time, and WaitUntil pumps in 10 ms steps until a condition holds.
 * MessageBoxAnswerer polls on its own thread for a dialog with a given caption, records its static
 * text and icon under a mutex, posts a button click and waits for the box to close.
 */
#include "tests/support/gui_driver.h"

namespace test {

void Pump(int milliseconds) {
    // The difference is compared as a signed number, so the test stays right when the tick counter
    // wraps. Pump(0) makes exactly one pass and does not sleep.
    DWORD end = GetTickCount() + (DWORD)milliseconds;
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (milliseconds > 0) Sleep(5);
    } while ((int)(end - GetTickCount()) > 0);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    DWORD end = GetTickCount() + (DWORD)timeoutMs;
    while (!condition()) {
        // The condition is checked before the clock, so one that already holds answers true even
        // with a timeout of 0.
        if ((int)(end - GetTickCount()) <= 0) return false;
        Pump(10);
    }
    return true;
}

static LPARAM PointParam(int x, int y) {
    // Going through short keeps a negative coordinate in 16 bits: x = -1 becomes 0xFFFF, which
    // GET_X_LPARAM reads back as -1.
    return MAKELPARAM((WORD)(short)x, (WORD)(short)y);
}

void MouseMove(HWND window, int x, int y) {
    SendMessageW(window, WM_MOUSEMOVE, 0, PointParam(x, y));
}
void LeftDown(HWND window, int x, int y) {
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(x, y));
}
void LeftUp(HWND window, int x, int y) {
    SendMessageW(window, WM_LBUTTONUP, 0, PointParam(x, y));
}

void Click(HWND window, int x, int y) {
    LeftDown(window, x, y);
    LeftUp(window, x, y);
}

void RealClick(HWND window, int x, int y) {
    POINT p = {x, y};
    // SendInput works in screen coordinates.
    ClientToScreen(window, &p);
    INPUT input[3] = {};
    // The first input only moves the pointer; the press and the release then come at that same
    // point.
    const DWORD buttons[3] = {0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 3; ++i) {
        input[i].type = INPUT_MOUSE;
        // Absolute coordinates run from 0 to 65535 across the primary screen. For example, x = 959
        // on a screen 1920 wide gives 959 * 65535 / 1919 = 32750.
        input[i].mi.dx = MulDiv(p.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        input[i].mi.dy = MulDiv(p.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        input[i].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons[i];
    }
    SendInput(3, input, sizeof(INPUT));
}

void PostKey(WPARAM key) {
    HWND focus = GetFocus();
    // Map type 0 turns the virtual key into a scan code. The scan code goes in the high word of
    // lParam, with a repeat count of 1 in the low word.
    UINT scan = MapVirtualKeyW((UINT)key, 0);
    PostMessageW(focus, WM_KEYDOWN, key, MAKELPARAM(1, scan));
    // 0xC000 sets lParam bits 30 and 31 (key was down, now released), as a real key-up carries.
    PostMessageW(focus, WM_KEYUP, key, MAKELPARAM(1, scan | 0xC000));
}

void RealKeys(const std::vector<WORD>& keys) {
    std::vector<INPUT> input;
    for (WORD key : keys) {
        for (DWORD up : {DWORD(0), DWORD(KEYEVENTF_KEYUP)}) {
            INPUT press = {};
            press.type = INPUT_KEYBOARD;
            press.ki.wVk = key;
            press.ki.wScan = WORD(MapVirtualKeyW(key, 0));
            press.ki.dwFlags = up;
            input.push_back(press);
        }
    }
    SendInput(UINT(input.size()), input.data(), sizeof(INPUT));
}

void PostChars(const std::wstring& text) {
    for (wchar_t c : text) PostMessageW(GetFocus(), WM_CHAR, c, 1);
}

void HoldShift(bool shift) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // The high bit marks a key as down. Only this thread's key state changes, so GetKeyState
    // reports Shift but no input is generated.
    keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
}

Capture CaptureClient(HWND window) {
    Capture cap;
    RECT rc;
    GetClientRect(window, &rc);
    cap.width = rc.right - rc.left;
    cap.height = rc.bottom - rc.top;
    // A client area with no size gives an empty capture without touching GDI.
    if (cap.width <= 0 || cap.height <= 0) return cap;
    HDC screen = GetDC(window);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = cap.width;
    // A negative height gives top-down rows, so pixel i sits at row i / width, as Capture::at
    // expects.
    bi.bmiHeader.biHeight = -cap.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, cap.width, cap.height, screen, 0, 0, SRCCOPY);
    // The copy must be finished before the DIB's bits are read directly.
    GdiFlush();
    cap.pixels.resize((size_t)cap.width * cap.height);
    const DWORD* src = static_cast<const DWORD*>(bits);
    for (size_t i = 0; i < cap.pixels.size(); ++i) {
        DWORD p = src[i];  // 0x00RRGGBB in memory order B, G, R
        // The channels are moved so that red lands in the lowest byte.
        cap.pixels[i] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(window, screen);
    return cap;
}

std::wstring WindowText(HWND window) {
    int n = GetWindowTextLengthW(window);
    std::wstring s(n + 1, L'\0');
    n = GetWindowTextW(window, &s[0], n + 1);
    // GetWindowTextW returns 0 on failure, which leaves an empty string.
    s.resize(n > 0 ? n : 0);
    return s;
}

namespace {
struct FindText {
    const std::wstring* text;
    HWND found;
};
// Returning FALSE stops the walk at the first match; EnumChildWindows visits all descendants, not
// just direct children.
BOOL CALLBACK FindTextProc(HWND w, LPARAM p) {
    auto* f = reinterpret_cast<FindText*>(p);
    if (WindowText(w) == *f->text) {
        f->found = w;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND FindChildByText(HWND parent, const std::wstring& text) {
    FindText f = {&text, nullptr};
    EnumChildWindows(parent, FindTextProc, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

// thread_ is declared last, so every other member is set up before Run starts on the new thread.
MessageBoxAnswerer::MessageBoxAnswerer(int button, const std::wstring& caption, DWORD processId)
    : button_(button),
      caption_(caption),
      processId_(processId ? processId : GetCurrentProcessId()),
      thread_([this] { Run(); }) {}

// Run sees stop_ on its next pass, which can come up to about 2 s later while it waits for an
// answered box to close.
MessageBoxAnswerer::~MessageBoxAnswerer() {
    stop_ = true;
    thread_.join();
}

// Returns a copy taken under the lock, because Run appends from its own thread.
std::vector<std::wstring> MessageBoxAnswerer::Texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
}

std::vector<HICON> MessageBoxAnswerer::Icons() {
    std::lock_guard<std::mutex> lock(mutex_);
    return icons_;
}

bool MessageBoxAnswerer::WaitForCount(size_t count, int timeoutMs) {
    // Pumping keeps this thread's windows processing messages while the watcher thread answers
    // boxes.
    return WaitUntil([&] { return Texts().size() >= count; }, timeoutMs);
}

namespace {
struct TopSearch {
    DWORD pid;
    const std::function<bool(HWND)>* match;
    HWND found;
};
BOOL CALLBACK FindTopProc(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<TopSearch*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    // match is asked only about visible windows of the given process.
    if (pid == s->pid && IsWindowVisible(w) && (*s->match)(w)) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}
BOOL CALLBACK CollectStaticText(HWND w, LPARAM p) {
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    if (_wcsicmp(cls, L"Static") == 0) {
        std::wstring t = WindowText(w);
        // The texts of all static children are joined with no separator.
        if (!t.empty()) *reinterpret_cast<std::wstring*>(p) += t;
    }
    return TRUE;
}

BOOL CALLBACK FindIcon(HWND w, LPARAM p) {
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    // Takes the first static control with the icon style and returns its icon.
    if (_wcsicmp(cls, L"Static") != 0 || (GetWindowLongW(w, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
    *reinterpret_cast<HICON*>(p) = (HICON)SendMessageW(w, STM_GETICON, 0, 0);
    return FALSE;
}
}  // namespace

HWND FindTopWindow(DWORD processId, const std::function<bool(HWND)>& match) {
    TopSearch s = {processId, &match, nullptr};
    EnumWindows(FindTopProc, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND FindDialog(const std::wstring& caption, DWORD processId) {
    return FindTopWindow(processId ? processId : GetCurrentProcessId(), [&](HWND w) {
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        // "#32770" is the system dialog class, which message boxes and dialog boxes use; the class
        // name is compared case-sensitively here.
        return wcscmp(cls, L"#32770") == 0 && WindowText(w) == caption;
    });
}

bool AnswerInputBox(const std::wstring& text, int button, DWORD processId, int timeoutMs) {
    // Polls every 20 ms and counts the sleeps, not the real time. An input box is a dialog with an
    // empty caption and an Edit child; a dialog without one is passed over.
    for (int waited = 0; waited < timeoutMs; waited += 20, Sleep(20)) {
        HWND box = FindDialog(L"", processId);
        HWND edit = box ? FindWindowExW(box, nullptr, L"Edit", nullptr) : nullptr;
        if (!edit) continue;
        SendMessageW(edit, WM_SETTEXT, 0, (LPARAM)text.c_str());
        // The click is posted, so the box handles it in its own loop after this returns.
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        return true;
    }
    return false;
}

void MessageBoxAnswerer::Run() {
    while (!stop_) {
        HWND box = FindDialog(caption_, processId_);
        if (box) {
            std::wstring text;
            EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&text));
            HICON icon = nullptr;
            EnumChildWindows(box, FindIcon, reinterpret_cast<LPARAM>(&icon));
            // A box without the button asked for: OK, else its way of declining.
            HWND button = GetDlgItem(box, button_);
            for (int declining : {IDOK, IDCANCEL, IDNO})
                if (!button) button = GetDlgItem(box, declining);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                texts_.push_back(text);
                icons_.push_back(icon);
            }
            // The command carries the button's ID and handle, as a real click on that button
            // sends.
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), (LPARAM)button);
            // Wait for the box to go, so it is not counted twice.
            for (int i = 0; i < 200 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(10);
        }
        // Polls every 20 ms, both between boxes and after one.
        Sleep(20);
    }
}

}  // namespace test
