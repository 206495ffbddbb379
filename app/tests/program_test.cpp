// The program itself, started as a user starts it.
#include <windows.h>

#include <gtest/gtest.h>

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

    // The downloader it carries is in the work directory and answers.
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    std::string version;
    EXPECT_EQ(RunAndCapture(L"\"" + std::wstring(windows) + L"\\Temp\\VuoAria2c.exe\" --version", version),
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

}  // namespace
