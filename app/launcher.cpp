/*
 * Starts and ends the program. RunProgram either writes a branded copy (with /brand:) and returns,
 * or builds the shared state and registers the exit routine. It then starts GDI+, COM and the
 * common controls and creates a hidden launcher window. The launcher's WM_CREATE reads the
 * branding, picks the catalog address and caption, creates the main window owned by the launcher
 * and centres it on the work area. It then runs the main message loop inside WM_CREATE and ends
 * the process with std::exit, so the atexit routine releases the state.
 */
#include "app/launcher.h"

#include <commctrl.h>
#include <objbase.h>
#include <gdiplus.h>

#include <cstdlib>

#include "app/app_state.h"
#include "app/branding.h"
#include "app/main_window.h"
#include "sys/program_files.h"
#include "form/message_box.h"
#include "form/message_loop.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "sys/os_identity.h"
#include "sys/system_dlls.h"

namespace app {

namespace {

const wchar_t kLauncherClass[] = L"KorvelQuillboxLauncher";

// Guarded by a static flag, so a second call does nothing.
void ExitRoutine() {
    static bool done = false;  // the routine runs once, however the process ends
    if (done) return;
    done = true;
    ReleaseState();
}

// Also sets the list font name; the GDI+ token is kept in the state.
void StartGdiplus() {
    AppState& s = State();
    s.listFontName = L"simsun";
    Gdiplus::GdiplusStartupInput input;  // version 1, no callback, own thread, codecs on
    Gdiplus::GdiplusStartup(&s.gdiplusToken, &input, nullptr);
}

// Opens the main window as a modal window of the launcher and waits until it is
// gone; then the process ends.
void OnLauncherCreated(HWND launcher, const std::wstring& commandLine) {
    AppState& s = State();
    s.branding = ReadBrandingRecord(sys::ProgramDirectory(), form::ResourceBytes(IDR_BRANDING));
    s.catalogAddress = s.branding.catalogAddress;
    // A catalog address given on the command line replaces only this run's address; the branding
    // record keeps its own.
    std::wstring address = CatalogAddressArgument(commandLine);
    if (!address.empty()) s.catalogAddress = address;  // for this run only
    s.caption = CaptionFor(s.branding);
    // std::exit runs the registered exit routine too.
    if (!CreateMainWindow(launcher)) std::exit(1);
    HWND main = s.mainForm.Handle();
    RECT work, size;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(main, &size);
    // Centres on the work area. For example, a work area 1920 wide at left 0 and a window 810 wide
    // give a left of (1920 - 810) / 2 = 555.
    SetWindowPos(main, nullptr, work.left + (work.right - work.left - (size.right - size.left)) / 2,
                 work.top + (work.bottom - work.top - (size.bottom - size.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    // The disabled launcher makes the main window modal to it.
    EnableWindow(launcher, FALSE);
    ShowWindow(main, SW_SHOW);
    SetForegroundWindow(main);
    form::RunMessageLoop(main);
    // The process ends here, inside WM_CREATE, so the CreateWindowExW call in RunProgram never
    // returns on success.
    std::exit(0);
}

LRESULT CALLBACK LauncherProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            OnLauncherCreated(
                w, *static_cast<const std::wstring*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
            return 0;
        case WM_QUERYENDSESSION:
        case WM_CLOSE:
            // Both messages then fall through to default handling.
            sys::RestoreRedirectionAtExit();
            break;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

int RunProgram(const std::wstring& commandLine) {
    // Done first, before anything else here loads a DLL.
    sys::LoadDllsFromSystemDirectoryOnly();
    std::wstring record, out;
    if (BrandArguments(commandLine, record, out)) {
        std::wstring problem = WriteBrandedCopy(record, sys::ProgramPath(), out);
        if (problem.empty()) return 0;
        form::ShowMessage(problem, MB_OK | MB_ICONERROR);
        return 1;
    }
    // Builds the state before the exit routine is registered, so the routine always finds it.
    State();
    std::atexit(ExitRoutine);
    StartGdiplus();
    CoInitialize(nullptr);  // the folder browser needs it
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);

    WNDCLASSEXW wc = {sizeof wc};
    wc.lpfnWndProc = LauncherProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kLauncherClass;
    RegisterClassExW(&wc);
    // The launcher is never shown; its creation runs the program and ends the process.
    CreateWindowExW(WS_EX_TOOLWINDOW, kLauncherClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                    wc.hInstance, const_cast<std::wstring*>(&commandLine));
    // Reached only when the launcher window could not be created, since a successful creation ends
    // the process.
    return 0;
}

}  // namespace app
