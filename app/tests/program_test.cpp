// The program itself, started as a user starts it.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/gui_driver.h"
#include "tests/support/test_support.h"

namespace {

struct Found {
    DWORD pid;
    HWND window;
};

BOOL CALLBACK FindMainWindow(HWND w, LPARAM p) {
    auto* f = reinterpret_cast<Found*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == f->pid && IsWindowVisible(w) && test::WindowText(w) == L"KorvelQuillbox") {
        f->window = w;
        return FALSE;
    }
    return TRUE;
}

// Runs a command line and answers its exit code and what it printed.
DWORD RunAndCapture(std::wstring commandLine, std::string& output) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    CreatePipe(&read, &write, &sa, 0);
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {sizeof si};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = write;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &si, &pi))
        return (DWORD)-1;
    CloseHandle(write);
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(read, buf, sizeof buf, &got, nullptr) && got) output.append(buf, got);
    WaitForSingleObject(pi.hProcess, 10000);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(read);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
}

TEST(Program, OpensItsWindowWritesItsDownloaderAndEndsWithCodeZero) {
    std::wstring app = test::Env(L"KQ_APP");
    ASSERT_FALSE(app.empty()) << "KQ_APP names the program to start";
    std::wstring cmd = L"\"" + app + L"\" /catalog:" + test::ServerUrl() + L"/gen/10?delay=30000";
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));

    Found found = {pi.dwProcessId, nullptr};
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&found));
            return found.window != nullptr;
        },
        20000));
    ASSERT_TRUE(found.window != nullptr);
    RECT r;
    GetWindowRect(found.window, &r);
    EXPECT_EQ(r.right - r.left, 810);
    EXPECT_EQ(r.bottom - r.top, 540);

    // The downloader it carries is in the work directory, the user's own, and answers.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::string version;
    EXPECT_EQ(
        RunAndCapture(L"\"" + std::wstring(temp) + L"KorvelQuillbox\\VuoAria2c.exe\" --version", version),
        0u);
    EXPECT_NE(version.find("aria2 version 1.36.0"), std::string::npos) << version;

    PostMessageW(found.window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

TEST(Program, WrongStartupPasswordEndsTheProgramAfterSayingSo) {
    std::wstring cmd =
        L"\"" + test::Env(L"KQ_APP") + L"\" /catalog:" + test::FixturePath(L"catalog\\password.ini");
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    test::MessageBoxAnswerer answerer(IDOK, L"提示", pi.dwProcessId);
    EXPECT_TRUE(test::AnswerInputBox(L"wrong", IDOK, pi.dwProcessId, 20000));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(answerer.Texts(), std::vector<std::wstring>{L"密码输入错误！"});
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

BOOL CALLBACK FindListBox(HWND w, LPARAM p) {
    wchar_t cls[32] = {};
    GetClassNameW(w, cls, 32);
    if (_wcsicmp(cls, L"ListBox") != 0 || !IsWindowVisible(w)) return TRUE;
    *reinterpret_cast<HWND*>(p) = w;
    return FALSE;
}

// The program started from app on a catalog of one item served over HTTP, its
// window found and the item's download button clicked.
class ProgramOnCatalog {
public:
    ~ProgramOnCatalog() {
        if (pi_.hProcess) {
            TerminateProcess(pi_.hProcess, 1);
            CloseHandle(pi_.hProcess);
            CloseHandle(pi_.hThread);
        }
        DeleteFileW(L"D:\\program-catalog.ini");
    }
    void Start(const std::wstring& app, const std::string& itemUrl, const std::string& file) {
        std::wstring server = test::ServerUrl();
        std::string base(server.begin(), server.end());  // ASCII
        ASSERT_TRUE(test::WriteFileBytes(L"D:\\program-catalog.ini",
                                         "[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n[a]\r\nType=T\r\nSoftUrl=" +
                                             base + itemUrl + "\r\nFile=" + file + "\r\n"));
        // The catalog comes over HTTP, so WinINet is used too; the server serves D: of
        // the prefix this test runs in.
        std::wstring d = test::Env(L"WINEARCH") == L"win32" ? L"/run/win32/drive_d" : L"/run/drive_d";
        std::wstring cmd = L"\"" + app + L"\" /catalog:" + server + d + L"/program-catalog.ini";
        STARTUPINFOW si = {sizeof si};
        ASSERT_TRUE(
            CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_));
        answerer_.reset(new test::MessageBoxAnswerer(IDOK, L"提示", pi_.dwProcessId));
        Found found = {pi_.dwProcessId, nullptr};
        ASSERT_TRUE(test::WaitUntil(
            [&] {
                EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&found));
                return found.window != nullptr;
            },
            20000));
        window_ = found.window;
    }
    void ClickDownload() {
        HWND list = nullptr;
        ASSERT_TRUE(test::WaitUntil(
            [&] {
                EnumChildWindows(window_, FindListBox, reinterpret_cast<LPARAM>(&list));
                return list && SendMessageW(list, LB_GETCOUNT, 0, 0) == 1;
            },
            20000));
        Sleep(500);  // drawn, so the row's button has its place
        RECT client;
        GetClientRect(list, &client);
        LPARAM button = MAKELPARAM(client.right - 70, 30);
        PostMessageW(list, WM_MOUSEMOVE, 0, button);
        PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, button);
        PostMessageW(list, WM_LBUTTONUP, 0, button);
    }
    HWND window() const { return window_; }
    HANDLE process() const { return pi_.hProcess; }
    DWORD id() const { return pi_.dwProcessId; }
    test::MessageBoxAnswerer& answerer() { return *answerer_; }

private:
    PROCESS_INFORMATION pi_ = {};
    HWND window_ = nullptr;
    std::unique_ptr<test::MessageBoxAnswerer> answerer_;
};

// GDI+ and WinINet are no known DLLs: a DLL of their name beside the program, which
// Wine then prefers as Windows does, must never be loaded, and the program still
// loads its catalog and downloads.
TEST(Program, LoadsNoDllPlantedBesideIt) {
    test::ScratchDir dir;
    std::wstring app = dir / L"KorvelQuillbox.exe";
    ASSERT_TRUE(CopyFileW(test::Env(L"KQ_APP").c_str(), app.c_str(), FALSE));
    for (const wchar_t* name : {L"gdiplus.dll", L"wininet.dll"})
        ASSERT_TRUE(CopyFileW(test::Env(L"KQ_PLANTED").c_str(), (dir / name).c_str(), FALSE));
    std::wstring target = L"D:\\ZEZurarozu\\planted-check.bin";
    DeleteFileW(target.c_str());

    ProgramOnCatalog program;
    SetEnvironmentVariableW(L"WINEDLLOVERRIDES", L"mscoree,mshtml=;gdiplus,wininet=n,b");
    program.Start(app, "/gen/5000/a", "planted-check.bin");
    SetEnvironmentVariableW(L"WINEDLLOVERRIDES", L"mscoree,mshtml=");
    ASSERT_TRUE(program.window());
    program.ClickDownload();
    EXPECT_TRUE(test::WaitUntil([&] { return program.answerer().Texts().size() == 1; }, 30000));
    EXPECT_EQ(test::ReadFileBytes(target), test::GeneratedBytes(5000));

    PostMessageW(program.window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(program.process(), 20000), WAIT_OBJECT_0);
    for (const wchar_t* name : {L"gdiplus.dll.loaded", L"wininet.dll.loaded"})
        EXPECT_EQ(GetFileAttributesW((dir / name).c_str()), INVALID_FILE_ATTRIBUTES) << name;
    DeleteFileW(target.c_str());
    RemoveDirectoryW(L"D:\\ZEZurarozu");  // made by the download: the next test program finds none
}

DWORD ChildNamed(DWORD parent, const wchar_t* name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {sizeof entry};
    DWORD found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
         more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, name) == 0)
            found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

// However the program ends, even killed, the downloader it started ends with it.
TEST(Program, TheDownloaderEndsWithTheProgram) {
    ProgramOnCatalog program;
    program.Start(test::Env(L"KQ_APP"), "/gen/30000000/slow?rate=200000", "ends-with-program.bin");
    ASSERT_TRUE(program.window());
    program.ClickDownload();
    DWORD downloader = 0;
    ASSERT_TRUE(test::WaitUntil(
        [&] { return (downloader = ChildNamed(program.id(), L"VuoAria2c.exe")) != 0; }, 20000));
    HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, downloader);
    ASSERT_TRUE(child);
    TerminateProcess(program.process(), 1);
    EXPECT_EQ(WaitForSingleObject(child, 3000), WAIT_OBJECT_0);
    CloseHandle(child);
    DeleteFileW(L"D:\\ZEZurarozu\\ends-with-program.bin.part");
    DeleteFileW(L"D:\\ZEZurarozu\\ends-with-program.bin.part.aria2");
    RemoveDirectoryW(L"D:\\ZEZurarozu");
}

}  // namespace
