/*
 * Shows a download's progress on the taskbar button through ITaskbarList3, declared here by hand
 * and created through COM the first time Show needs it. Taskbar() returns the recorder a test set
 * with UseTaskbar, or else the single SystemTaskbarProgress. That object tries the lookup once,
 * remembers any failure as a null pointer, and from then on makes every Show do nothing. If COM is
 * not initialised on the calling thread, CoCreateInstance fails and the bar simply stays empty.
 */
#include "app/taskbar_progress.h"

#include <objbase.h>

namespace app {

namespace {

// ITaskbarList3 as Windows 7 defines it: the headers for Windows XP do not have it.
struct TaskbarList3 : IUnknown {
    // Calls go through vtable slots, so these methods must keep the real interface's order. Only
    // the slots up to SetProgressState are declared, and none past it are called.
    virtual HRESULT STDMETHODCALLTYPE HrInit() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddTab(HWND) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteTab(HWND) = 0;
    virtual HRESULT STDMETHODCALLTYPE ActivateTab(HWND) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) = 0;
    virtual HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetProgressValue(HWND, ULONGLONG done, ULONGLONG total) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetProgressState(HWND, int flags) = 0;
};

const CLSID kTaskbarListClass = {
    0x56fdf344, 0xfd6d, 0x11d0, {0x95, 0x8a, 0x00, 0x60, 0x97, 0xc9, 0xa0, 0x90}};
const IID kTaskbarList3 = {0xea1afb91, 0x9e28, 0x4b86, {0x90, 0xe9, 0x9e, 0x9f, 0x8a, 0x5e, 0xef, 0xaf}};
const int kNoProgress = 0, kNormal = 2, kError = 4;

bool RunsOnWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // The presence of the wine_get_version export in ntdll is taken as the sign of Wine.
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

class SystemTaskbarProgress : public TaskbarProgress {
public:
    void Show(HWND window, State state, int percent) override {
        TaskbarList3* list = List();
        if (!list) return;
        // None clears the button's progress. Error and Normal set the state first and then the
        // value.
        list->SetProgressState(window, state == State::None    ? kNoProgress
                                       : state == State::Error ? kError
                                                               : kNormal);
        // The value is out of 100, and a negative percent is sent as 0. For example, 42 becomes 42
        // of 100.
        if (state != State::None) list->SetProgressValue(window, ULONGLONG(percent < 0 ? 0 : percent), 100);
    }

private:
    TaskbarList3* List() {
        // looked is set before any attempt, so a failed creation, a failed HrInit or Wine is never
        // retried.
        if (!looked) {
            looked = true;
            // Wine's taskbar shows no progress, and its list fails when called.
            if (RunsOnWine()) return nullptr;
            void* found = nullptr;
            if (SUCCEEDED(CoCreateInstance(kTaskbarListClass, nullptr, CLSCTX_INPROC_SERVER, kTaskbarList3,
                                           &found))) {
                list_ = static_cast<TaskbarList3*>(found);
                // If HrInit fails, the list is released and nulled so that List keeps returning
                // null.
                if (FAILED(list_->HrInit())) {
                    list_->Release();
                    list_ = nullptr;
                }
            }
        }
        return list_;
    }
    bool looked = false;
    TaskbarList3* list_ = nullptr;  // kept for the program's life
};

// Null means Taskbar() returns the system's object.
TaskbarProgress* current = nullptr;

}  // namespace

TaskbarProgress& SystemTaskbar() {
    // The object is allocated and never deleted, so the interface pointer it holds is never
    // released at exit.
    static SystemTaskbarProgress* taskbar = new SystemTaskbarProgress();
    return *taskbar;
}

TaskbarProgress& Taskbar() {
    return current ? *current : SystemTaskbar();
}

void UseTaskbar(TaskbarProgress* taskbar) {
    current = taskbar;
}

}  // namespace app
