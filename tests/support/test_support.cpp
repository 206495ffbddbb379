/*
 * Gives test programs their environment: paths and server addresses from environment variables,
 * whole-file reads and writes, the byte pattern the test server produces, and a WOW64 check. It
 * also resets the program's saved registry settings, removes the test MSI package by running
 * msiexec, and provides ScratchDir, a uniquely named temp folder that is created on construction
 * and deleted with its contents on destruction.
 */
#include "tests/support/test_support.h"

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <vector>

namespace test {

std::wstring Env(const wchar_t* name) {
    wchar_t buf[32768];
    // 32768 characters is the largest an environment variable can hold. When the value is too
    // long, the call returns the size it needs, which is 32768 or more, so the result is empty, as
    // it is for an unset variable.
    DWORD n = GetEnvironmentVariableW(name, buf, 32768);
    return (n > 0 && n < 32768) ? std::wstring(buf, n) : std::wstring();
}

std::wstring FixturePath(const std::wstring& relative) {
    std::wstring base = Env(L"KQ_FIXTURES");
    if (base.empty()) base = L"C:\\kq\\fixtures";
    std::wstring rel = relative;
    // Forward slashes become backslashes, so "a/b.txt" gives base\a\b.txt.
    for (auto& c : rel)
        if (c == L'/') c = L'\\';
    return base + L"\\" + rel;
}

std::wstring ServerUrl() {
    return Env(L"KQ_SERVER");
}

std::wstring SecondServerUrl() {
    return Env(L"KQ_SERVER_2");
}

std::wstring FarServerUrl() {
    return Env(L"KQ_SERVER_FAR");
}

std::wstring TlsServerUrl() {
    return Env(L"KQ_SERVER_TLS");
}

std::string GeneratedBytes(size_t n) {
    std::string bytes(n, '\0');
    // For example, byte 0 is 3, byte 1 is 10, and byte 37 is (259 + 3) & 255 = 6.
    for (size_t i = 0; i < n; ++i) bytes[i] = (char)((i * 7 + 3) & 255);
    return bytes;
}

bool OnWow64() {
    using Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    // IsWow64Process is looked up at run time; when kernel32 lacks it, the answer is false.
    auto isWow64 = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process")));
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

std::string ReadFileBytes(const std::wstring& path) {
    // Sharing write access lets the test read a file that another process still has open for
    // writing.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::string out;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(h);
    return out;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    BOOL ok = WriteFile(h, bytes.data(), (DWORD)bytes.size(), &put, nullptr);
    CloseHandle(h);
    // Success means every byte was written, not just that the call succeeded.
    return ok && put == bytes.size();
}

ScratchDir::ScratchDir() {
    // The process ID and a per-process counter keep folder names apart across parallel test
    // programs and within one. GetTempPathW's result already ends in a backslash.
    static std::atomic<int> counter{0};
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    path_ = std::wstring(tmp) + L"kqtest" + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(counter++);
    CreateDirectoryW(path_.c_str(), nullptr);
}

const wchar_t kTestPackageCode[] = L"{6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F7}";

bool RemoveTestPackage() {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    // /x removes the product with that code, and /qn runs without any UI.
    std::wstring line = L"\"" + std::wstring(system) + L"\\msiexec.exe\" /x " + kTestPackageCode + L" /qn";
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    // Waits up to 60 s. The result only tells whether msiexec could be started, not whether the
    // removal succeeded.
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return true;
}

bool PinDownloadDirectory() {
    const wchar_t kDirectory[] = L"D:\\ZEZurarozu";
    HKEY user = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\ZovVuo", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &user,
                        nullptr) != ERROR_SUCCESS)
        return false;
    // The size includes the terminating zero, as REG_SZ data carries it.
    LONG set = RegSetValueExW(user, L"ZovPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(kDirectory),
                              sizeof kDirectory);
    RegCloseKey(user);
    HKEY machine = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ZovVuo", 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                      &machine) == ERROR_SUCCESS) {
        RegDeleteValueW(machine, L"ZovPath");
        RegCloseKey(machine);
    }
    // Only the user value's write decides the result; a missing machine key is ignored.
    return set == ERROR_SUCCESS;
}

void ForgetUserChoices() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\ZovVuo", 0, KEY_SET_VALUE | KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, L"UIType");
    // The tick of every copy: "RunAfterDownload", and "RunAfterDownload-<copy>".
    std::vector<std::wstring> ticks;
    wchar_t name[256];
    // Names are collected first and deleted afterwards, because deleting during the walk would
    // shift the indexes. size is reset on each turn because the call writes the name's length back
    // into it.
    for (DWORD i = 0, size = 256;
         RegEnumValueW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, size = 256)
        if (wcsncmp(name, L"RunAfterDownload", 16) == 0) ticks.push_back(name);
    for (const std::wstring& tick : ticks) RegDeleteValueW(key, tick.c_str());
    RegCloseKey(key);
}

ScratchDir::~ScratchDir() {
    std::wstring from = path_ + L'\0';  // the shell wants a double-zero-terminated list
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // Deletes the folder and everything in it with no confirmation, progress or error dialog.
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

}  // namespace test
