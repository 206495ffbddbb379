// Wall-clock time for the benchmarks, from the performance counter.
#pragma once
#include <windows.h>

// Seconds since some fixed moment; only differences mean anything.
inline double Seconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart / (double)frequency.QuadPart;
}
