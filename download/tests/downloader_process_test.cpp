#include "download/downloader_process.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "download/downloader_command.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "sys/arguments.h"
#include "tests/support/test_support.h"

namespace download {
namespace {

class DownloaderProcessTest : public testing::Test {
protected:
    void SetUp() override {
        exe_ = scratch_ / L"Vuoaria2c.exe";
        ASSERT_TRUE(test::WriteFileBytes(exe_, form::ResourceBytes(IDR_DOWNLOADER)));
    }
    std::wstring Line(std::vector<std::wstring> args) {
        args.insert(args.begin(), exe_);
        return sys::JoinArguments(args);
    }
    // The same command with its output written straight into a file.
    std::string OutputThroughAFile(const std::wstring& line) {
        SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
        std::wstring path = scratch_ / L"direct.txt";
        HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOW si = {sizeof si};
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = si.hStdError = file;
        PROCESS_INFORMATION pi = {};
        std::wstring writable = line + L'\0';
        EXPECT_TRUE(CreateProcessW(exe_.c_str(), &writable[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                   nullptr, nullptr, &si, &pi));
        CloseHandle(file);
        WaitForSingleObject(pi.hProcess, 30000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        return test::ReadFileBytes(path);
    }

    test::ScratchDir scratch_;
    std::wstring exe_;
};

TEST_F(DownloaderProcessTest, EveryByteIsReadInOrderBeforeItAnswers) {
    std::wstring line = Line({L"--help=#all"});  // far more than a pipe holds
    std::string chunks;
    int calls = 0;
    ProcessOutput run = StartAndWait(exe_, line, [&](const std::string& chunk) {
        chunks += chunk;
        ++calls;
        return false;
    });
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u);
    std::string direct = OutputThroughAFile(line);
    ASSERT_GT(direct.size(), 16384u);
    EXPECT_EQ(run.output, direct);
    EXPECT_EQ(chunks, run.output);
    EXPECT_GT(calls, 1);
    EXPECT_FALSE(DownloaderRunning());
    EXPECT_EQ(RunningDownloader(), nullptr);
}

int ticks = 0;
int ticksWhileRunning = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) {
    ++ticks;
    if (DownloaderRunning()) ++ticksWhileRunning;
    if (ticks == 3) PostQuitMessage(7);
}

TEST_F(DownloaderProcessTest, WindowMessagesAreHandledWhileItWaits) {
    ticks = ticksWhileRunning = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, CountTick);
    std::wstring url = test::ServerUrl() + L"/gen/60000/slow.bin?rate=30000";  // about two seconds
    bool outputWhileRunning = false;
    ProcessOutput run =
        StartAndWait(exe_, Line({L"--dir=" + scratch_.path(), L"-oslow.bin", url}), [&](const std::string&) {
            outputWhileRunning = outputWhileRunning || DownloaderRunning();
            return false;
        });
    KillTimer(nullptr, timer);
    EXPECT_NE(run.output.find("(OK):download completed."), std::string::npos) << run.output;
    EXPECT_GE(ticksWhileRunning, 5);
    EXPECT_TRUE(outputWhileRunning);
    // The quit request that came during the wait is kept for the caller's loop.
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

void CALLBACK StopTheDownloader(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    StopDownloader();
}

// Under Wine a console host started for the downloader holds its output pipe for a
// while after the downloader has gone; a grandchild that inherits it does the same.
TEST_F(DownloaderProcessTest, AStoppedDownloaderIsNotWaitedForPastItsEnd) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring cmd = std::wstring(system) + L"\\cmd.exe";
    // The interpreter leaves a pinger behind, holding the pipe for about 20 s.
    std::wstring line = L"cmd.exe /c \"start /b ping -n 20 127.0.0.1 & ping -n 20 127.0.0.1\"";
    UINT_PTR timer = SetTimer(nullptr, 0, 1500, StopTheDownloader);
    DWORD start = GetTickCount();
    ProcessOutput run = StartAndWait(cmd, line, nullptr);
    double seconds = (GetTickCount() - start) / 1000.0;
    KillTimer(nullptr, timer);
    ASSERT_TRUE(run.started);
    // 1.5 s to the stop, at most the grace for it, then no wait for the pinger.
    EXPECT_LT(seconds, 1.5 + kStopGraceMs / 1000.0 + 1.0);
    EXPECT_FALSE(DownloaderRunning());
    StopDownloader();  // no run: nothing to stop
}

// Asked to stop, aria2c saves what it has (its control file) and ends of itself,
// well within the grace it is given.
TEST_F(DownloaderProcessTest, AStoppedDownloaderSavesWhatItHas) {
    std::wstring url = test::ServerUrl() + L"/gen/30000000/stopped.bin?rate=1000000";
    std::wstring part = scratch_ / L"stopped.bin.part";
    UINT_PTR timer = SetTimer(nullptr, 0, 3000, StopTheDownloader);
    DWORD start = GetTickCount();
    // A control file saved only once a minute: any there was saved at the stop.
    ProcessOutput run = StartAndWait(
        exe_, Line({L"--dir=" + scratch_.path(), L"-ostopped.bin.part", L"--auto-save-interval=60", url}),
        nullptr);
    DWORD took = GetTickCount() - start;
    KillTimer(nullptr, timer);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 7u);  // aria2c's "unfinished downloads": it ended itself
    EXPECT_LT(took, 3000 + kStopGraceMs);
    EXPECT_GT(test::ReadFileBytes(part + L".aria2").size(), 0u);
}

// A program that ignores Ctrl+C is ended once the grace has passed. (Run by the test
// below as a child of its own.)
TEST(DownloaderProcessChild, DISABLED_IgnoresCtrlC) {
    SetConsoleCtrlHandler(nullptr, TRUE);
    Sleep(30000);
}

TEST_F(DownloaderProcessTest, ADownloaderThatWillNotStopIsEnded) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line =
        sys::JoinArguments({self, L"--gtest_filter=DownloaderProcessChild.DISABLED_IgnoresCtrlC",
                            L"--gtest_also_run_disabled_tests"});
    UINT_PTR timer = SetTimer(nullptr, 0, 1000, StopTheDownloader);
    DWORD start = GetTickCount();
    ProcessOutput run = StartAndWait(self, line, nullptr);
    DWORD took = GetTickCount() - start;
    KillTimer(nullptr, timer);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 1u);  // ended by the program
    EXPECT_GE(took, 1000 + kStopGraceMs - 100);
    EXPECT_LT(took, 1000 + kStopGraceMs + 3000);
}

TEST_F(DownloaderProcessTest, StopFlagAndMissingProgram) {
    std::string first;
    ProcessOutput run = StartAndWait(exe_, Line({L"--help=#all"}), [&](const std::string& chunk) {
        if (first.empty()) first = chunk;
        return true;
    });
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(run.output, first);  // nothing read after the stop

    std::wstring missing = scratch_ / L"missing.exe";
    run = StartAndWait(missing, sys::JoinArguments({missing}), nullptr);
    EXPECT_FALSE(run.started);
    EXPECT_TRUE(run.output.empty());
}

TEST_F(DownloaderProcessTest, OnlyTheProgramsOwnDownloaderIsRun) {
    std::string own = form::ResourceBytes(IDR_DOWNLOADER);
    ASSERT_TRUE(test::WriteFileBytes(exe_, "not the downloader"));
    {
        sys::FileHandle lock = LockDownloaderExecutable(exe_, own);
        ASSERT_TRUE(lock);
        EXPECT_EQ(test::ReadFileBytes(exe_), own);  // rewritten
        // While held, nobody can change, replace or delete it.
        EXPECT_EQ(CreateFileW(exe_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_FALSE(DeleteFileW(exe_.c_str()));
        EXPECT_FALSE(MoveFileW(exe_.c_str(), (scratch_ / L"moved.exe").c_str()));
        // And it still runs.
        EXPECT_TRUE(StartAndWait(exe_, Line({L"--version"}), nullptr).output.find("aria2") !=
                    std::string::npos);
    }
    // A changed copy that cannot be replaced (another holder denies writing) is refused.
    ASSERT_TRUE(test::WriteFileBytes(exe_, "changed"));
    sys::FileHandle holder(
        CreateFileW(exe_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    EXPECT_FALSE(LockDownloaderExecutable(exe_, own));
    EXPECT_EQ(test::ReadFileBytes(exe_), "changed");
    holder.reset();
    EXPECT_FALSE(LockDownloaderExecutable(exe_, ""));  // no copy of our own to compare with
}

std::wstring CommandInterpreter() {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system) + L"\\cmd.exe";
}

// The names of the variables "set" lists, in upper case.
std::vector<std::string> VariableNames(const std::string& listing) {
    std::vector<std::string> names;
    size_t at = 0;
    while (at < listing.size()) {
        size_t end = listing.find('\n', at);
        if (end == std::string::npos) end = listing.size();
        std::string line = listing.substr(at, end - at);
        size_t equals = line.find('=');
        if (equals != std::string::npos && equals > 0) {
            std::string name = line.substr(0, equals);
            for (char& c : name) c = char(toupper((unsigned char)c));
            names.push_back(name);
        }
        at = end + 1;
    }
    return names;
}

// Proxy and home variables, which aria2c would take as settings, never reach it,
// whatever their letter case; the rest of the environment does.
TEST_F(DownloaderProcessTest, ProxyAndHomeVariablesStayBehind) {
    const wchar_t* withheld[][2] = {{L"HTTP_PROXY", L"socks5://127.0.0.1:1"},
                                    {L"https_proxy", L"x:1"},
                                    {L"Ftp_Proxy", L"x:1"},
                                    {L"all_proxy", L"x:1"},
                                    {L"no_proxy", L"*"},
                                    {L"HOME", L"C:\\elsewhere"},
                                    {L"XDG_CONFIG_HOME", L"C:\\cfg"},
                                    {L"XDG_CACHE_HOME", L"C:\\cache"}};
    for (auto& v : withheld) SetEnvironmentVariableW(v[0], v[1]);
    SetEnvironmentVariableW(L"KQ_KEPT", L"kept");
    SetEnvironmentVariableW(L"HOMEPATH_LIKE", L"kept too");
    std::wstring cmd = CommandInterpreter();
    ProcessOutput run = StartAndWait(cmd, L"cmd.exe /c set", nullptr);
    for (auto& v : withheld) SetEnvironmentVariableW(v[0], nullptr);
    SetEnvironmentVariableW(L"KQ_KEPT", nullptr);
    SetEnvironmentVariableW(L"HOMEPATH_LIKE", nullptr);

    ASSERT_TRUE(run.started);
    std::vector<std::string> names = VariableNames(run.output);
    for (const char* gone : {"HTTP_PROXY", "HTTPS_PROXY", "FTP_PROXY", "ALL_PROXY", "NO_PROXY", "HOME",
                             "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        EXPECT_EQ(std::count(names.begin(), names.end(), gone), 0) << gone;
    for (const char* kept : {"KQ_KEPT", "HOMEPATH_LIKE", "SYSTEMROOT", "PATH"})
        EXPECT_EQ(std::count(names.begin(), names.end(), kept), 1) << kept << "\n" << run.output;
    EXPECT_NE(run.output.find("KQ_KEPT=kept"), std::string::npos);
}

// The child inherits its standard handles and nothing else of this program's, even
// a handle made inheritable.
TEST_F(DownloaderProcessTest, OnlyThePipeIsInherited) {
    std::wstring path = scratch_ / L"held.txt";
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE held =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    bool looked = false, writable = false;
    ProcessOutput run =
        StartAndWait(CommandInterpreter(), L"cmd.exe /c \"echo ready& ping -n 3 127.0.0.1 >nul\"",
                     [&](const std::string&) {
                         if (looked) return false;
                         looked = true;
                         // With this program's handle closed, a copy in the child would keep others
                         // out.
                         CloseHandle(held);
                         HANDLE again = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                    OPEN_EXISTING, 0, nullptr);
                         writable = again != INVALID_HANDLE_VALUE;
                         if (writable) CloseHandle(again);
                         return false;
                     });
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(looked) << run.output;
    EXPECT_TRUE(writable) << "the child holds a handle it was not given";
    EXPECT_NE(run.output.find("ready"), std::string::npos);
}

}  // namespace
}  // namespace download
