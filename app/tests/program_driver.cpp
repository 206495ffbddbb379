/*
 * Drives the program as its own process for end-to-end tests. Start builds a one-item catalog;
 * StartOnCatalog puts the server address in place of "{SERVER}" and writes the catalog to D:;
 * StartOn then launches the program with /catalog: and waits up to 20 s for its main window.
 * ListBox and ClickDownload use that window to find the item list and post a click on the first
 * row's button. The destructor ends a started program and deletes the catalog file.
 */
#include "app/tests/program_driver.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace test {

namespace {

// Enumeration callback: the first visible child of class ListBox, matched case-insensitively, is
// written through p, and FALSE stops the enumeration.
BOOL CALLBACK FindListBoxProc(HWND w, LPARAM p) {
    wchar_t cls[32] = {};
    GetClassNameW(w, cls, 32);
    if (_wcsicmp(cls, L"ListBox") != 0 || !IsWindowVisible(w)) return TRUE;
    *reinterpret_cast<HWND*>(p) = w;
    return FALSE;
}

}  // namespace

HWND FindMainWindow(DWORD processId) {
    return FindTopWindow(processId, [](HWND w) { return WindowText(w) == L"KorvelQuillbox"; });
}

DWORD ChildNamed(DWORD parent, const wchar_t* name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {sizeof entry};
    DWORD found = 0;
    // Stops at the first process with both this parent and this name; with no match, found stays
    // 0.
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
         more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, name) == 0)
            found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

ProgramOnCatalog::~ProgramOnCatalog() {
    if (pi_.hProcess) {
        TerminateProcess(pi_.hProcess, 1);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
    DeleteFileW(L"D:\\program-catalog.ini");
}

void ProgramOnCatalog::Start(const std::wstring& app, const std::string& itemUrl, const std::string& file) {
    // One category T holding one item section [a], whose SoftUrl starts with the "{SERVER}"
    // placeholder.
    StartOnCatalog(app, "[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n[a]\r\nType=T\r\nSoftUrl={SERVER}" +
                            itemUrl + "\r\nFile=" + file + "\r\n");
}

void ProgramOnCatalog::StartOnCatalog(const std::wstring& app, const std::string& catalog, int answer) {
    std::wstring server = server_;
    // Copies each wchar_t into a char, which keeps the text only for an ASCII address.
    std::string base(server.begin(), server.end());  // ASCII
    std::string text = catalog;
    // Replaces every occurrence; 8 is the length of "{SERVER}".
    for (size_t at; (at = text.find("{SERVER}")) != std::string::npos;) text.replace(at, 8, base);
    ASSERT_TRUE(WriteFileBytes(L"D:\\program-catalog.ini", text));
    // The catalog comes over the network, so WinINet is used too; the server serves D:
    // of the prefix this test runs in.
    std::wstring d = Env(L"WINEARCH") == L"win32" ? L"/run/win32/drive_d" : L"/run/drive_d";
    StartOn(app, server + d + L"/program-catalog.ini", answer);
}

void ProgramOnCatalog::StartOn(const std::wstring& app, const std::wstring& catalogAddress, int answer) {
    ASSERT_TRUE(PinDownloadDirectory());
    std::wstring cmd = L"\"" + app + L"\" /catalog:" + catalogAddress;
    STARTUPINFOW si = {sizeof si};
    ASSERT_TRUE(CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_));
    // Created after launch, because it watches this process id.
    if (answer) answerer_.reset(new MessageBoxAnswerer(answer, L"提示", pi_.dwProcessId));
    // Assigns window_ as a side effect of the poll.
    ASSERT_TRUE(WaitUntil([&] { return (window_ = FindMainWindow(pi_.dwProcessId)) != nullptr; }, 20000));
}

HWND ProgramOnCatalog::ListBox() {
    HWND list = nullptr;
    EnumChildWindows(window_, FindListBoxProc, reinterpret_cast<LPARAM>(&list));
    return list;
}

void ProgramOnCatalog::ClickDownload(int rowCount) {
    HWND list = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            list = ListBox();
            return list && SendMessageW(list, LB_GETCOUNT, 0, 0) == rowCount;
        },
        20000));
    Sleep(500);  // drawn, so the row's button has its place
    RECT client;
    GetClientRect(list, &client);
    // 70 px in from the right edge, 30 px down: with a client width of 600 the click lands at
    // (530, 30).
    LPARAM button = MAKELPARAM(client.right - 70, 30);
    PostMessageW(list, WM_MOUSEMOVE, 0, button);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, button);
    PostMessageW(list, WM_LBUTTONUP, 0, button);
}

}  // namespace test
