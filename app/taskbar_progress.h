// The progress of a download on the program's taskbar button, where Windows shows it
// (Windows 7 and later). Tests put a recording one in place of Windows' own.
#pragma once
#include <windows.h>

namespace app {

class TaskbarProgress {
public:
    enum class State { None, Normal, Error };
    virtual ~TaskbarProgress() = default;
    virtual void Show(HWND window, State state, int percent) = 0;
};

// Windows' own, through ITaskbarList3 looked up at run time; before Windows 7 it
// does nothing.
TaskbarProgress& SystemTaskbar();

// The one the main window uses: the system's, or what a test puts there (null puts
// the system's back).
TaskbarProgress& Taskbar();
void UseTaskbar(TaskbarProgress* taskbar);

}  // namespace app
