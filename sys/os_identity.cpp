/*
 * Tells which Windows is installed by reading file versions and registry values.
 * CommandInterpreterVersion locates the cmd.exe of a drive and reads its version through
 * FileVersionResource. FileVersionResource loads the whole version block once and looks up texts
 * in its first translation. IsWow64System and RestoreRedirectionAtExit look up their kernel32
 * functions at run time, so they still run where those functions are absent.
 */
#include "sys/os_identity.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>
#include <vector>

#include "sys/registry.h"
#include "sys/system_function.h"

namespace sys {

namespace {

std::wstring WindowsDirectory() {
    wchar_t buf[MAX_PATH] = {};
    UINT n = GetWindowsDirectoryW(buf, MAX_PATH);
    // A result of MAX_PATH or more is the length the path would need, so a path that does not fit
    // gives an empty string rather than a cut one.
    return (n > 0 && n < MAX_PATH) ? std::wstring(buf, n) : std::wstring();
}

std::wstring SystemDirectory() {
    wchar_t buf[MAX_PATH] = {};
    UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    return (n > 0 && n < MAX_PATH) ? std::wstring(buf, n) : std::wstring();
}

wchar_t UpperLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c;
}

}  // namespace

std::wstring CommandInterpreterVersion(const std::wstring& driveRoot) {
    std::wstring windows = WindowsDirectory();
    std::wstring letter = driveRoot.substr(0, 1);
    // Drive letters are compared without case. On the drive of the running Windows the system
    // directory is asked for; any other drive is assumed to hold Windows at \Windows\system32.
    if (!letter.empty() && !windows.empty() && UpperLetter(letter[0]) == UpperLetter(windows[0]))
        return ReadFileVersionText(SystemDirectory() + L"\\cmd.exe");
    return ReadFileVersionText(letter + L":\\Windows\\system32\\cmd.exe");
}

bool IsWow64System() {
    using Fn = UINT(WINAPI*)(LPWSTR, UINT);
    auto wow64Directory = SystemFunction<Fn>(L"kernel32.dll", "GetSystemWow64DirectoryW");
    // Without that function the answer is false; with it, a nonzero length means a WOW64 directory
    // exists.
    if (!wow64Directory) return false;
    wchar_t buf[MAX_PATH] = {};
    return wow64Directory(buf, MAX_PATH) > 0;
}

bool IsNt61OrLater(const std::wstring& driveRoot) {
    return IsNt61OrLaterVersion(CommandInterpreterVersion(driveRoot));
}

std::wstring SystemDriveRoot() {
    wchar_t buf[MAX_PATH] = {};
    std::wstring windows;
    if (SHGetSpecialFolderPathW(nullptr, buf, CSIDL_WINDOWS, FALSE)) windows = buf;
    if (windows.empty()) windows = WindowsDirectory();
    // Only the drive letter is kept: "D:\Windows" gives "D:\".
    return windows.empty() ? std::wstring() : windows.substr(0, 1) + L":\\";
}

std::wstring FileVersionSubBlock(unsigned language, unsigned codePage, const wchar_t* name) {
    wchar_t buf[96];
    swprintf(buf, 96, L"\\StringFileInfo\\%04X%04X\\%ls", language & 0xFFFF, codePage & 0xFFFF, name);
    return buf;
}

FileVersionResource::FileVersionResource(const std::wstring& path) {
    DWORD unused = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &unused);
    if (size == 0) return;
    info_.resize(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, info_.data())) info_.clear();
}

std::wstring FileVersionResource::Text(const wchar_t* name) const {
    if (info_.empty()) return {};
    void* table = nullptr;
    UINT length = 0;
    // The translation table holds language and code page as WORD pairs. Fewer than 4 bytes means
    // no pair, and only the first pair is used.
    if (!VerQueryValueW(info_.data(), L"\\VarFileInfo\\Translation", &table, &length) ||
        length < 2 * sizeof(WORD))
        return {};
    WORD translation[2];  // language, code page
    memcpy(translation, table, sizeof translation);
    void* text = nullptr;
    if (!VerQueryValueW(info_.data(), FileVersionSubBlock(translation[0], translation[1], name).c_str(),
                        &text, &length) ||
        !text)
        return {};
    auto* chars = static_cast<const wchar_t*>(text);
    // wcsnlen keeps the copy within length characters even when the text has no zero.
    return std::wstring(chars, wcsnlen(chars, length));
}

std::wstring FileVersionResource::ProductNumbers() const {
    void* fixed = nullptr;
    UINT length = 0;
    if (info_.empty() || !VerQueryValueW(info_.data(), L"\\", &fixed, &length) ||
        length < sizeof(VS_FIXEDFILEINFO))
        return {};
    const auto* numbers = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    if (!numbers->dwProductVersionMS && !numbers->dwProductVersionLS) return {};
    return std::to_wstring(HIWORD(numbers->dwProductVersionMS)) + L"." +
           std::to_wstring(LOWORD(numbers->dwProductVersionMS)) + L"." +
           std::to_wstring(HIWORD(numbers->dwProductVersionLS)) + L"." +
           std::to_wstring(LOWORD(numbers->dwProductVersionLS));
}

std::wstring ReadFileVersionText(const std::wstring& path) {
    return FileVersionResource(path).Text(L"FileVersion");
}

bool IsWindows7Build7600() {
    const wchar_t* key = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\";
    if (ReadRegistryText(kLocalMachine, std::wstring(key) + L"CurrentVersion") != L"6.1") return false;
    return ReadRegistryText(kLocalMachine, std::wstring(key) + L"CurrentBuild") == L"7600";
}

void RestoreRedirectionAtExit() {
    if (IsWindows7Build7600()) return;
    using Fn = BOOL(WINAPI*)(PVOID*);
    if (SystemFunction<Fn>(L"kernel32.dll", "Wow64DisableWow64FsRedirection")) RevertFsRedirection(nullptr);
}

}  // namespace sys
