// GDI+, WinINet, version.dll and oleacc.dll are no known DLLs of Windows, so a DLL of that name
// in the program's folder (a Downloads folder, say) would be loaded in their place.
// The program links them to load at their first call (tools/make-delay-lib.sh), and
// this hook loads each from the system directory by full path, or, for a DLL the
// program's manifest names as a side-by-side assembly (GDI+, which Windows XP keeps
// only there), from that assembly. Nothing is ever looked for by bare name.
#include "sys/system_dlls.h"

#include <windows.h>
#include <delayimp.h>

#include <string>

#include "sys/system_function.h"

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace {

std::wstring Wide(const char* name) {
    std::wstring wide;
    for (const char* c = name; *c; ++c) wide += wchar_t(static_cast<unsigned char>(*c));
    return wide;
}

// True when the active activation context (the program's manifest) maps the name to
// an assembly: loading it by that name then takes the assembly's copy, never a search.
bool BoundSideBySide(const std::wstring& name) {
    ACTCTX_SECTION_KEYED_DATA data = {sizeof data};
    return FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name.c_str(),
                                    &data) != FALSE;
}

FARPROC WINAPI LoadFromSystemDirectory(unsigned notification, PDelayLoadInfo info) {
    if (notification != dliNotePreLoadLibrary) return nullptr;
    std::wstring name = Wide(info->szDll);
    HMODULE module = BoundSideBySide(name) ? LoadLibraryW(name.c_str()) : nullptr;
    wchar_t folder[MAX_PATH] = {};
    UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (!module && n > 0 && n < MAX_PATH)
        module = LoadLibraryW((std::wstring(folder, n) + L'\\' + name).c_str());
    if (module) return reinterpret_cast<FARPROC>(module);
    // The run time would search by bare name next: fail as it fails when that finds nothing.
    ULONG_PTR argument = reinterpret_cast<ULONG_PTR>(info);
    RaiseException(VcppException(ERROR_SEVERITY_ERROR, ERROR_MOD_NOT_FOUND), 0, 1, &argument);
    return nullptr;
}

}  // namespace

namespace sys {

void LoadDllsFromSystemDirectoryOnly() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    auto setDirectories =
        SystemFunction<SetDefaultDllDirectoriesFn>(L"kernel32.dll", "SetDefaultDllDirectories");
    if (setDirectories) setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace sys

// The run time's delay-load helper asks this hook first (the linker is told to take
// this definition: see the root CMakeLists.txt).
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = LoadFromSystemDirectory;
}
