#include "sys/programming_error.h"

#include <windows.h>

#include <cstdio>

namespace sys {

void ProgrammingError(const char* what) {
    std::fprintf(stderr, "programming error: %s\n", what);
    std::fflush(stderr);
    OutputDebugStringA(what);
    // No clean-up runs: the state that led here cannot be trusted.
    TerminateProcess(GetCurrentProcess(), 3);
    for (;;) Sleep(INFINITE);
}

}  // namespace sys
