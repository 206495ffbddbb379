// The program itself, started as a user starts it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/tests/program_driver.h"
#include "tests/support/gui_driver.h"
#include "tests/support/test_support.h"

namespace {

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

    HWND window = nullptr;
    EXPECT_TRUE(
        test::WaitUntil([&] { return (window = test::FindMainWindow(pi.dwProcessId)) != nullptr; }, 20000));
    ASSERT_TRUE(window != nullptr);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 810);
    EXPECT_EQ(r.bottom - r.top, 540);
    // The keyboard starts on the categories (shown as the program shows it, the
    // window is activated before it is on screen).
    auto focusClass = [&] {
        GUITHREADINFO gui = {sizeof gui};
        wchar_t cls[64] = {};
        if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui))
            GetClassNameW(gui.hwndFocus, cls, 64);
        return std::wstring(cls);
    };
    EXPECT_TRUE(test::WaitUntil([&] { return focusClass() == L"SysTreeView32"; }, 5000)) << focusClass();

    // The downloader it carries is in the work directory, the user's own, and answers.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::string version;
    EXPECT_EQ(
        RunAndCapture(L"\"" + std::wstring(temp) + L"KorvelQuillbox\\VuoAria2c.exe\" --version", version),
        0u);
    EXPECT_NE(version.find("aria2 version 1.36.0"), std::string::npos) << version;

    PostMessageW(window, WM_CLOSE, 0, 0);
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

    test::ProgramOnCatalog program;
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

// However the program ends, even killed, the downloader it started ends with it.
TEST(Program, TheDownloaderEndsWithTheProgram) {
    test::ProgramOnCatalog program;
    program.Start(test::Env(L"KQ_APP"), "/gen/30000000/slow?rate=200000", "ends-with-program.bin");
    ASSERT_TRUE(program.window());
    program.ClickDownload();
    DWORD downloader = 0;
    ASSERT_TRUE(test::WaitUntil(
        [&] { return (downloader = test::ChildNamed(program.id(), L"VuoAria2c.exe")) != 0; }, 20000));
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
