// The program itself, started as a user starts it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/tests/program_driver.h"
#include "sys/digest.h"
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

// GDI+ and WinINet are no known DLLs, nor are CRYPT32 and Secur32, which WinINet and
// aria2c load late by name: a DLL of their name beside the program, in the folder it
// starts in, or beside aria2c in the work folder, which Wine then prefers as Windows
// does, must never be loaded, and the program still loads its catalog and downloads,
// both over HTTPS: the path on which WinINet and aria2c load and call CRYPT32 and
// Secur32.
TEST(Program, LoadsNoDllPlantedBesideItOrItsDownloader) {
    test::ScratchDir dir;
    // Wine takes its preference from the environment the test run started with (the
    // test's CMake settings), for this process and all it starts: a planted copy is
    // preferred here, so the program's and aria2c's not loading theirs means something.
    // (In a folder of its own: beside the program it would be one more planted DLL.)
    ASSERT_TRUE(CreateDirectoryW((dir / L"control").c_str(), nullptr));
    std::wstring control = dir / L"control\\iphlpapi.dll";
    ASSERT_TRUE(CopyFileW(test::Env(L"KQ_PLANTED").c_str(), control.c_str(), FALSE));
    ASSERT_FALSE(GetModuleHandleW(L"iphlpapi.dll"));
    FreeLibrary(LoadLibraryW(control.c_str()));
    ASSERT_NE(GetFileAttributesW((control + L".loaded").c_str()), INVALID_FILE_ATTRIBUTES)
        << "Wine does not prefer planted DLLs in this run";

    std::wstring app = dir / L"KorvelQuillbox.exe";
    ASSERT_TRUE(CopyFileW(test::Env(L"KQ_APP").c_str(), app.c_str(), FALSE));
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring work = std::wstring(temp) + L"KorvelQuillbox";
    CreateDirectoryW(work.c_str(), nullptr);  // the user's own from before: the program takes it
    std::wstring current = dir / L"current";
    ASSERT_TRUE(CreateDirectoryW(current.c_str(), nullptr));
    std::vector<std::wstring> planted = {dir / L"gdiplus.dll",       dir / L"wininet.dll",
                                         dir / L"crypt32.dll",       dir / L"secur32.dll",
                                         current + L"\\crypt32.dll", current + L"\\secur32.dll",
                                         current + L"\\wininet.dll", work + L"\\IPHLPAPI.dll",
                                         work + L"\\CRYPT32.dll",    work + L"\\Secur32.dll"};
    for (const std::wstring& path : planted)
        ASSERT_TRUE(CopyFileW(test::Env(L"KQ_PLANTED").c_str(), path.c_str(), FALSE)) << path;
    std::wstring target = L"D:\\ZEZurarozu\\planted-check.bin";
    DeleteFileW(target.c_str());

    test::ProgramOnCatalog program;
    program.OverHttps();
    SetEnvironmentVariableW(L"WINEDLLOVERRIDES",
                            L"mscoree,mshtml=;gdiplus,wininet,iphlpapi,crypt32,secur32=n,b");
    wchar_t ours[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, ours);
    SetCurrentDirectoryW(current.c_str());  // the program starts there
    program.Start(app, "/gen/5000/a", "planted-check.bin");
    SetCurrentDirectoryW(ours);
    SetEnvironmentVariableW(L"WINEDLLOVERRIDES", L"mscoree,mshtml=");
    ASSERT_TRUE(program.window());
    program.ClickDownload();
    EXPECT_TRUE(test::WaitUntil([&] { return program.answerer().Texts().size() == 1; }, 30000));
    EXPECT_EQ(program.answerer().Texts(), std::vector<std::wstring>{L"a 下载完成！"});
    std::string got = test::ReadFileBytes(target);
    EXPECT_EQ(got.size(), 5000u);
    EXPECT_TRUE(got == test::GeneratedBytes(5000));

    PostMessageW(program.window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(program.process(), 20000), WAIT_OBJECT_0);
    for (const std::wstring& path : planted) {
        EXPECT_EQ(GetFileAttributesW((path + L".loaded").c_str()), INVALID_FILE_ATTRIBUTES) << path;
        DeleteFileW((path + L".loaded").c_str());
        DeleteFileW(path.c_str());
    }
    DeleteFileW(target.c_str());
    RemoveDirectoryW(L"D:\\ZEZurarozu");  // made by the download: the next test program finds none
}

BOOL CALLBACK FindVisibleEdit(HWND w, LPARAM found) {
    wchar_t cls[32] = {};
    GetClassNameW(w, cls, 32);
    if (_wcsicmp(cls, L"Edit") != 0 || !IsWindowVisible(w)) return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
}

// An edit control's text, asked as another program asks it (GetWindowText gives only a
// caption there).
std::wstring EditText(HWND edit) {
    wchar_t text[1024] = {};
    SendMessageW(edit, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

// Another program may put any text into the search field: beyond the field's limit it is
// cut, and the program goes on answering. (Wine cannot deliver 2,000,000 characters from
// another program at all: there the field keeps what it had, and the program goes on.)
TEST(Program, TextGivenToTheSearchFieldBeyondItsLimitIsCut) {
    test::ProgramOnCatalog program;
    program.Start(test::Env(L"KQ_APP"), "/gen/10/a", "a.bin");
    ASSERT_TRUE(program.window());
    HWND search = nullptr;
    EnumChildWindows(program.window(), FindVisibleEdit, reinterpret_cast<LPARAM>(&search));
    ASSERT_TRUE(search);
    for (size_t size : {size_t(5000), size_t(2000000), size_t(300)}) {
        std::wstring text(size, L'x');
        for (size_t i = 0; i < text.size(); i += 7) text[i] = L'a' + wchar_t((i + size) % 26);
        std::wstring before = EditText(search);
        DWORD_PTR result = 0;
        bool delivered = SendMessageTimeoutW(search, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                                             SMTO_NORMAL, 5000, &result) != 0;
        Sleep(500);  // past the pause after which the field's text is searched for
        ASSERT_EQ(WaitForSingleObject(program.process(), 0), DWORD(WAIT_TIMEOUT))
            << size << ": the program ended";
        EXPECT_TRUE(SendMessageTimeoutW(program.window(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result)) << size;
        if (delivered || size < 10000) {
            EXPECT_EQ(EditText(search), text.substr(0, 256)) << size;
        } else {
            EXPECT_EQ(EditText(search), before) << size;
        }
    }
    PostMessageW(program.window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(program.process(), 20000), WAIT_OBJECT_0);
}

// Writes a branded copy of the program (its record inside it) and answers the exit
// code, with the texts of the message boxes it showed.
DWORD Brand(const std::wstring& record, const std::wstring& out, std::vector<std::wstring>& said) {
    std::wstring cmd = L"\"" + test::Env(L"KQ_APP") + L"\" \"/brand:" + record + L"\" \"/out:" + out + L"\"";
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return DWORD(-1);
    DWORD code = DWORD(-1);
    {
        test::MessageBoxAnswerer answerer(IDOK, L"提示", pi.dwProcessId);
        if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
        said = answerer.Texts();
    }
    TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
}

BOOL CALLBACK CountVisibleListBoxRows(HWND w, LPARAM rows) {
    wchar_t cls[32] = {};
    GetClassNameW(w, cls, 32);
    if (_wcsicmp(cls, L"ListBox") != 0 || !IsWindowVisible(w)) return TRUE;
    *reinterpret_cast<LRESULT*>(rows) = SendMessageW(w, LB_GETCOUNT, 0, 0);
    return FALSE;
}

LRESULT VisibleListBoxRows(HWND window) {
    LRESULT rows = -1;
    EnumChildWindows(window, CountVisibleListBoxRows, reinterpret_cast<LPARAM>(&rows));
    return rows;
}

// A distributor's copy carries its record inside: a branding.ini dropped beside it
// changes neither its caption nor its catalog nor the key that catalog is checked with.
TEST(Program, ABrandedCopysOwnRecordWinsOverABrandingFileBesideIt) {
    test::ScratchDir dir;
    std::wstring served = L"D:\\branded-catalogs";
    CreateDirectoryW(served.c_str(), nullptr);
    for (const wchar_t* name : {L"signed.ini", L"signed.ini.sig", L"changed.ini"})
        ASSERT_TRUE(CopyFileW(test::FixturePath(std::wstring(L"catalog\\signed\\") + name).c_str(),
                              (served + L"\\" + name).c_str(), FALSE));
    std::wstring base = test::ServerUrl() +
                        (test::Env(L"WINEARCH") == L"win32" ? L"/run/win32/drive_d" : L"/run/drive_d") +
                        L"/branded-catalogs/";
    std::string url(base.begin(), base.end());  // ASCII
    std::string key = test::ReadFileBytes(test::FixturePath(L"catalog\\signed\\catalog.pub"));
    ASSERT_TRUE(test::WriteFileBytes(dir / L"brand.ini",
                                     "[Branding]\r\nCaption=Inside Brand\r\nCatalogAddress=" + url +
                                         "signed.ini\r\nCatalogKey=" + key + "\r\n"));
    std::wstring copy = dir / L"branded.exe";
    std::vector<std::wstring> said;
    ASSERT_EQ(Brand(dir / L"brand.ini", copy, said), 0u);
    EXPECT_TRUE(said.empty());
    // The loose file would bring an unsigned, changed catalog and no key.
    ASSERT_TRUE(test::WriteFileBytes(
        dir / L"branding.ini",
        "[Branding]\r\nCaption=Loose Brand\r\nCatalogAddress=" + url + "changed.ini\r\n"));

    std::wstring cmd = L"\"" + copy + L"\"";
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    HWND window = nullptr;
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            window = test::FindTopWindow(pi.dwProcessId, [](HWND w) { return IsWindowVisible(w) != FALSE; });
            return window != nullptr;
        },
        20000));
    if (window) {
        EXPECT_EQ(test::WindowText(window), L"Inside Brand");
        // The signed catalog's first category lists its three rows.
        EXPECT_TRUE(test::WaitUntil([&] { return VisibleListBoxRows(window) == 3; }, 20000));
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    for (const wchar_t* name : {L"signed.ini", L"signed.ini.sig", L"changed.ini"})
        DeleteFileW((served + L"\\" + name).c_str());
    RemoveDirectoryW(served.c_str());
}

// Two copies of the program side by side, one keyed and one not, on catalogs whose
// items bear the same titles: a download in either is the item of its own catalog,
// whichever loaded last.
TEST(Program, EachWindowDownloadsFromItsOwnCatalog) {
    test::ScratchDir dir;
    std::wstring d = test::Env(L"WINEARCH") == L"win32" ? L"/run/win32/drive_d" : L"/run/drive_d";
    std::wstring served = L"D:\\two-windows";
    CreateDirectoryW(served.c_str(), nullptr);
    std::wstring server = test::ServerUrl();
    std::string base(server.begin(), server.end());  // ASCII
    std::string keyedBytes = test::GeneratedBytes(6000);
    sys::Sha256 hash;
    hash.Add(keyedBytes.data(), keyedBytes.size());
    auto catalogOf = [&](const std::string& item) {
        return "[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n[same]\r\nType=T\r\n" + item;
    };
    ASSERT_TRUE(test::WriteFileBytes(served + L"\\keyed.ini",
                                     catalogOf("SoftUrl=" + base +
                                               "/gen/6000/keyed.bin\r\nFile=two-keyed.bin\r\n"
                                               "SHA256=" +
                                               sys::HexOf(hash.Finish()) + "\r\n")));
    ASSERT_TRUE(test::WriteFileBytes(
        served + L"\\unkeyed.ini",
        catalogOf("SoftUrl=" + base + "/gen/7000/unkeyed.bin\r\nFile=two-unkeyed.bin\r\n")));
    // The test server signs what it serves under /signed/ with the key the copy carries.
    std::string key = test::ReadFileBytes(test::FixturePath(L"catalog\\keyed\\test-key.pub"));
    ASSERT_TRUE(test::WriteFileBytes(dir / L"brand.ini",
                                     "[Branding]\r\nCaption=KorvelQuillbox\r\nCatalogKey=" + key + "\r\n"));
    std::wstring copy = dir / L"keyed.exe";
    std::vector<std::wstring> said;
    ASSERT_EQ(Brand(dir / L"brand.ini", copy, said), 0u);
    const std::wstring target = L"D:\\ZEZurarozu\\";
    DeleteFileW((target + L"two-keyed.bin").c_str());
    DeleteFileW((target + L"two-unkeyed.bin").c_str());

    // Gone once both programs are.
    struct Cleanup {
        std::wstring target, served;
        ~Cleanup() {
            for (const wchar_t* name : {L"two-keyed.bin", L"two-unkeyed.bin"})
                DeleteFileW((target + name).c_str());
            RemoveDirectoryW(target.c_str());
            for (const wchar_t* name : {L"keyed.ini", L"unkeyed.ini"})
                DeleteFileW((served + L"\\" + name).c_str());
            RemoveDirectoryW(served.c_str());
        }
    } cleanup{target, served};
    test::ProgramOnCatalog keyed, unkeyed;
    keyed.StartOn(copy, server + L"/signed" + d + L"/two-windows/keyed.ini");
    ASSERT_TRUE(test::WaitUntil(
        [&] { return keyed.ListBox() && SendMessageW(keyed.ListBox(), LB_GETCOUNT, 0, 0) == 1; }, 20000));
    unkeyed.StartOn(test::Env(L"KQ_APP"), server + d + L"/two-windows/unkeyed.ini");
    // The unkeyed window has its catalog too, loaded after the keyed one.
    ASSERT_TRUE(test::WaitUntil(
        [&] { return unkeyed.ListBox() && SendMessageW(unkeyed.ListBox(), LB_GETCOUNT, 0, 0) == 1; }, 20000));
    keyed.ClickDownload();
    ASSERT_TRUE(test::WaitUntil([&] { return !keyed.answerer().Texts().empty(); }, 30000));
    EXPECT_EQ(keyed.answerer().Texts(), std::vector<std::wstring>{L"same 下载完成！"});
    EXPECT_TRUE(test::ReadFileBytes(target + L"two-keyed.bin") == keyedBytes) << "not its own item";
    EXPECT_EQ(GetFileAttributesW((target + L"two-unkeyed.bin").c_str()), INVALID_FILE_ATTRIBUTES);
    unkeyed.ClickDownload();
    ASSERT_TRUE(test::WaitUntil([&] { return !unkeyed.answerer().Texts().empty(); }, 30000));
    EXPECT_EQ(unkeyed.answerer().Texts(), std::vector<std::wstring>{L"same 下载完成！"});
    EXPECT_TRUE(test::ReadFileBytes(target + L"two-unkeyed.bin") == test::GeneratedBytes(7000))
        << "not its own item";
    for (test::ProgramOnCatalog* program : {&keyed, &unkeyed}) {
        PostMessageW(program->window(), WM_CLOSE, 0, 0);
        EXPECT_EQ(WaitForSingleObject(program->process(), 20000), WAIT_OBJECT_0);
    }
}

// A branded copy is made only from a record that can serve; otherwise nothing is written
// and the distributor is told why.
TEST(Program, BrandingRefusesARecordThatCannotServe) {
    test::ScratchDir dir;
    ASSERT_TRUE(test::WriteFileBytes(dir / L"bad-key.ini", "[Branding]\r\nCaption=X\r\nCatalogKey=MIIB\r\n"));
    ASSERT_TRUE(test::WriteFileBytes(dir / L"no-section.ini", "Caption=X\r\n"));
    // Public exponent 1: a "signature" is the padded digest itself, made without any private key.
    std::string exponentOne = test::ReadFileBytes(test::FixturePath(L"catalog\\keyed\\exponent-1.pub"));
    ASSERT_TRUE(test::WriteFileBytes(dir / L"exponent-1.ini",
                                     "[Branding]\r\nCaption=X\r\nCatalogKey=" + exponentOne + "\r\n"));
    struct Case {
        std::wstring record, out, said;
    } cases[] = {
        {dir / L"bad-key.ini", dir / L"a.exe", L"目录公钥不是 RSA 公钥"},
        {dir / L"exponent-1.ini", dir / L"e.exe", L"目录公钥的指数无效(须为不小于 3 的奇数)"},
        {dir / L"no-section.ini", dir / L"b.exe", L"品牌文件里没有 [Branding] 一节"},
        {dir / L"missing.ini", dir / L"c.exe",
         L"读不到品牌文件(或它是空的、大于 64 KB):" + dir / L"missing.ini"},
        {dir / L"bad-key.ini", L"", L"请用 /out:<新程序的路径> 指出品牌版写到哪里"},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> said;
        EXPECT_EQ(Brand(c.record, c.out, said), 1u) << c.record;
        EXPECT_EQ(said, std::vector<std::wstring>{c.said}) << c.record;
        if (!c.out.empty()) {
            EXPECT_EQ(GetFileAttributesW(c.out.c_str()), INVALID_FILE_ATTRIBUTES) << c.out;
        }
    }
}

// However the program ends, even killed, the downloader it started ends with it.
TEST(Program, TheDownloaderEndsWithTheProgram) {
    test::ProgramOnCatalog program;
    program.Start(test::Env(L"KQ_APP"), "/gen/30000000/slow?cap=200000", "ends-with-program.bin");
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
    DeleteFileW(L"D:\\ZEZurarozu\\ends-with-program.bin.part.origin");
    DeleteFileW(L"D:\\ZEZurarozu\\ends-with-program.bin.part.aria2__temp");  // ended while saving
    RemoveDirectoryW(L"D:\\ZEZurarozu");
}

}  // namespace
