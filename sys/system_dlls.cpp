// GDI+, WinINet, version.dll and oleacc.dll are no known DLLs of Windows, so a DLL of that name
// in the program's folder (a Downloads folder, say) would be loaded in their place.
// The program links them to load at their first call (tools/make-delay-lib.sh), and
// this hook loads each from the system directory by full path.
#include <windows.h>
#include <delayimp.h>

#include <string>

namespace {

FARPROC WINAPI LoadFromSystemDirectory(unsigned notification, PDelayLoadInfo info) {
    if (notification != dliNotePreLoadLibrary) return nullptr;
    wchar_t folder[MAX_PATH] = {};
    UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    std::wstring path(folder, n);
    path += L'\\';
    for (const char* c = info->szDll; *c; ++c) path += wchar_t(static_cast<unsigned char>(*c));
    // Null lets the loader look as usual: Windows XP keeps GDI+ only side by side.
    return reinterpret_cast<FARPROC>(LoadLibraryW(path.c_str()));
}

}  // namespace

// The run time's delay-load helper asks this hook first (the linker is told to take
// this definition: see the root CMakeLists.txt).
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = LoadFromSystemDirectory;
}
