// The one way this program starts a program of its own: the downloader.
#pragma once
#include <windows.h>

#include <string>

#include "sys/win_handle.h"

namespace sys {

struct ProcessStart {
    std::wstring application;      // full path of the program
    std::wstring commandLine;      // the whole line, program first, quoted (sys/arguments.h)
    bool hidden = false;           // no window: a console program whose output is read
    HANDLE output = nullptr;       // standard output and error (inherited); with hidden only
    bool endsWithProgram = false;  // ended by the system when this program ends, however it ends
    bool endsOnCrash = false;      // a crash ends it at once: no crash dialog holds it
    // NAME=value entries, each ending with a zero; empty: this program's own.
    std::wstring environment;
};

// With output, the child inherits that handle and standard input (NUL), and where
// Windows can say so (from Vista), no other handle of this program.
// The started process's handle; empty when it could not be started, with the
// system's error code in *error.
Handle StartProcess(const ProcessStart& start, DWORD* error = nullptr);

// This program's environment: NAME=value entries, each ending with a zero.
std::wstring ProgramEnvironment();

}  // namespace sys
