// GDI+, WinINet, version.dll and oleacc.dll are no known DLLs of Windows, so a DLL of that name
// in the program's folder (a Downloads folder, say) would be loaded in their place.
// The program links them to load at their first call (tools/make-delay-lib.sh), and
// this hook loads each from the system directory by full path, or, for a DLL the
// program's manifest names as a side-by-side assembly (GDI+, which Windows XP keeps
// only there), from that assembly. Nothing is ever looked for by bare name, and what
// those DLLs load late by name is loaded from the system directory before they ask.
#include "sys/system_dlls.h"

#include <delayimp.h>

#include <string>

#include "sys/system_function.h"

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif
#ifndef BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE
#define BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE 0x00000001
#define BASE_SEARCH_PATH_PERMANENT 0x00008000
#endif

namespace {

// Whether every load by name searches the system directory alone.
bool systemDirectoryOnly = false;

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

// The names of a loaded module's delay-loaded DLLs, each handed to take. API sets
// ("api-ms-…", "ext-ms-…") are no files: the loader maps them itself.
template <typename Take>
void ForEachDelayLoadedDll(HMODULE module, Take take) {
    auto base = reinterpret_cast<const BYTE*>(module);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE ||
        nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT)
        return;
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT];
    if (directory.VirtualAddress == 0 || directory.Size < sizeof(ImgDelayDescr)) return;
    auto descriptor = reinterpret_cast<const ImgDelayDescr*>(base + directory.VirtualAddress);
    for (size_t i = 0; i < directory.Size / sizeof(ImgDelayDescr) && descriptor[i].rvaDLLName; ++i) {
        // The oldest linkers wrote addresses where the others write offsets.
        const char* name = (descriptor[i].grAttrs & dlattrRva)
                               ? reinterpret_cast<const char*>(base + descriptor[i].rvaDLLName)
                               : reinterpret_cast<const char*>(uintptr_t(descriptor[i].rvaDLLName));
        if (_strnicmp(name, "api-ms-", 7) != 0 && _strnicmp(name, "ext-ms-", 7) != 0) take(Wide(name));
    }
}

// What a DLL loads by name that its delay-import table does not show (Wine keeps its
// delay-loads in a table of its own): WinINet's TLS.
const struct {
    const wchar_t* dll;
    const wchar_t* loads[2];
} kLoadsByName[] = {{L"wininet.dll", {L"crypt32.dll", L"secur32.dll"}}};

void LoadUnlessLoaded(const std::wstring& name) {
    if (!GetModuleHandleW(name.c_str())) sys::LoadSystemDll(name.c_str());
}

// Loads what the module loads late from the system directory now, unless it is loaded.
void LoadDelayLoadedDllsOf(HMODULE module, const wchar_t* name) {
    ForEachDelayLoadedDll(module, LoadUnlessLoaded);
    for (const auto& dll : kLoadsByName)
        if (_wcsicmp(dll.dll, name) == 0)
            for (const wchar_t* load : dll.loads) LoadUnlessLoaded(load);
}

FARPROC WINAPI LoadFromSystemDirectory(unsigned notification, PDelayLoadInfo info) {
    if (notification != dliNotePreLoadLibrary) return nullptr;
    std::wstring name = Wide(info->szDll);
    HMODULE module = nullptr;
    if (BoundSideBySide(name) && (module = LoadLibraryW(name.c_str())) != nullptr)
        LoadDelayLoadedDllsOf(module, name.c_str());
    if (!module) module = sys::LoadSystemDll(name.c_str());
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
    using SetDllDirectoryFn = BOOL(WINAPI*)(LPCWSTR);
    using SetSearchPathModeFn = BOOL(WINAPI*)(DWORD);
    auto setDirectories =
        SystemFunction<SetDefaultDllDirectoriesFn>(L"kernel32.dll", "SetDefaultDllDirectories");
    systemDirectoryOnly = setDirectories && setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Windows XP SP1 on: the current folder leaves the order (the program's own stays).
    if (auto setDllDirectory = SystemFunction<SetDllDirectoryFn>(L"kernel32.dll", "SetDllDirectoryW"))
        setDllDirectory(L"");
    if (auto setSearchPathMode = SystemFunction<SetSearchPathModeFn>(L"kernel32.dll", "SetSearchPathMode"))
        setSearchPathMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
}

HMODULE LoadSystemDll(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    // Without the system-directory-only order, the altered order looks for the DLL's own
    // imports in its folder first.
    HMODULE module = LoadLibraryExW((std::wstring(folder, n) + L'\\' + name).c_str(), nullptr,
                                    systemDirectoryOnly ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module) LoadDelayLoadedDllsOf(module, name);
    return module;
}

}  // namespace sys

// The run time's delay-load helper asks this hook first (the linker is told to take
// this definition: see the root CMakeLists.txt).
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = LoadFromSystemDirectory;
}
