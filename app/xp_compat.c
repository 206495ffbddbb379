/* The thread library of the C++ run time calls GetTickCount64, which Windows XP
 * lacks. This object provides that import slot itself, so the program imports no
 * GetTickCount64 from kernel32: the first call looks it up at run time and uses it
 * where present, else a GetTickCount that counts its own wraps. */
#include <windows.h>

typedef ULONGLONG(WINAPI* Tick64)(void);
static ULONGLONG WINAPI ResolveTick64(void);

Tick64 kq_imp_GetTickCount64 __asm__("__imp__GetTickCount64@0") = ResolveTick64;

static volatile LONG tickLock;
static DWORD tickLast;
static ULONGLONG tickHigh;

static ULONGLONG WINAPI Tick64FromTick32(void) {
    ULONGLONG result;
    DWORD now;
    while (InterlockedExchange(&tickLock, 1) != 0) Sleep(0);
    now = GetTickCount();
    if (now < tickLast) tickHigh += 0x100000000ULL; /* wrapped, every 49.7 days */
    tickLast = now;
    result = tickHigh + now;
    InterlockedExchange(&tickLock, 0);
    return result;
}

static ULONGLONG WINAPI ResolveTick64(void) {
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    FARPROC real = kernel32 ? GetProcAddress(kernel32, "GetTickCount64") : NULL;
    kq_imp_GetTickCount64 = real ? (Tick64)(void (*)(void))real : Tick64FromTick32;
    return kq_imp_GetTickCount64();
}
