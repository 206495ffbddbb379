// One item at a time through the real downloader and the test server.
#include <gtest/gtest.h>

#include "app/app_events.h"
#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "form/message_loop.h"
#include "app/tests/download_window.h"
#include "download/download_flow.h"
#include "download/messages.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "sys/program_files.h"
#include "tests/support/gui_driver.h"

namespace {
// Equal bytes, without printing megabytes when they differ.
testing::AssertionResult SameBytes(const std::string& got, const std::string& expected) {
    if (got == expected) return testing::AssertionSuccess();
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    return testing::AssertionFailure()
           << got.size() << " bytes instead of " << expected.size() << ", first difference at " << at;
}
}  // namespace

namespace download {
namespace {

std::wstring Item(const std::wstring& title, const std::wstring& url, const std::wstring& file,
                  const std::wstring& more = L"") {
    return L"[" + title + L"]\r\nType=T\r\nSoftUrl=" + url + L"\r\nFile=" + file + L"\r\n" + more;
}

std::wstring Catalog(const std::wstring& items) {
    return L"[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n" + items;
}

using SingleItemTest = DownloadWindowTest;

TEST_F(SingleItemTest, SavesUnderTheFileValueAndReportsCompletion) {
    struct Row {
        const wchar_t* title;
        const wchar_t* file;
        size_t size;
    } rows[] = {
        {L"小文件", L"small.bin", 300000},
        {L"子目录", L"Images\\sub.bin", 5000},  // the sub-folder is made first
        {L"中文名", L"中文 名称.bin", 7000},
    };
    std::wstring items;
    for (const Row& r : rows) {
        items += Item(r.title, L"{SERVER}/gen/" + std::to_wstring(r.size) + L"/x.bin", r.file);
        Remove(Target(r.file));
    }
    RemoveDirectoryW(Target(L"Images").c_str());
    Open(Catalog(items));
    for (int i = 0; i < 3; ++i) {
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(i);
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(rows[i].title)});
        EXPECT_TRUE(SameBytes(test::ReadFileBytes(Target(rows[i].file)), Generated(rows[i].size)))
            << rows[i].file;
        EXPECT_EQ(Form().CurrentPage(app::kTabs), 0);
        EXPECT_EQ(Form().GetText(app::kItemLabel), rows[i].title);
        EXPECT_EQ(Form().GetText(app::kPathLabel), DownloadDirectory());
    }
    // The last flow's job is remembered.
    app::AppState& s = app::State();
    ASSERT_EQ(s.flows.downloadQueue.size(), 1u);
    EXPECT_EQ(s.flows.downloadQueue[0].title, L"中文名");
    EXPECT_EQ(s.flows.downloadQueue[0].file, L"中文 名称.bin");
    EXPECT_EQ(s.flows.downloadQueue[0].mode, 1);
    EXPECT_EQ(s.flows.currentDownload.address, Server() + L"/gen/7000/x.bin");
}

TEST_F(SingleItemTest, FailuresDeleteThePartialFileAndSayWhy) {
    struct Row {
        const wchar_t* title;
        const wchar_t* url;
    } rows[] = {
        {L"不存在", L"{SERVER}/gen/10/missing.bin?status=404"},
        {L"中途断开", L"{SERVER}/gen/400000/cut.bin?cut=100000&norange=1"},  // every try breaks off
        {L"连不上", L"http://127.0.0.1:1/x.bin"},
    };
    std::wstring items;
    for (const Row& r : rows) items += Item(r.title, r.url, std::wstring(r.title) + L".bin");
    Open(Catalog(items));
    for (int i = 0; i < 3; ++i) {
        std::wstring target = Target(std::wstring(rows[i].title) + L".bin");
        ASSERT_TRUE(test::WriteFileBytes(target, "old partial"));
        app::State().flows.checksumPhaseSeen = true;  // left from an earlier run: each run starts without it
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(i);
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{FailureMessage(1 << 30, false, rows[i].title, L"D")});
        EXPECT_FALSE(Exists(target)) << rows[i].title;
        EXPECT_EQ(Form().CurrentPage(app::kTabs), 0);
        Remove(target);
    }
}

TEST_F(SingleItemTest, AnItemWithoutAddressChangesNothing) {
    Open(Catalog(L"[无地址]\r\nType=T\r\nx64SoftUrl= \r\nFile=x.bin\r\n" +
                 Item(L"有地址", L"{SERVER}/gen/10", L"ok.bin")));
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(1);
    ASSERT_EQ(ok.Texts().size(), 1u);
    app::OnRowDownloadButton(0);  // such a row has no button; the handler alone
    form::ProcessPendingEvents();
    EXPECT_EQ(ok.Texts().back(), kNoAddressMessage);
    EXPECT_EQ(Form().CurrentPage(app::kTabs), 0);
    ASSERT_EQ(app::State().flows.downloadQueue.size(), 1u);  // still the previous flow's job
    EXPECT_EQ(app::State().flows.downloadQueue[0].title, L"有地址");
}

TEST_F(SingleItemTest, FileValuesOutsideTheDownloadDirectoryAreRefused) {
    const wchar_t* files[] = {L"..\\escape.bin", L"C:\\escape.bin", L"\\escape.bin",
                              L"Images\\..\\..\\escape.bin", L"D:escape.bin"};
    std::wstring items;
    for (int i = 0; i < 5; ++i) items += Item(L"危险" + std::to_wstring(i), L"{SERVER}/gen/100", files[i]);
    Open(Catalog(items));
    for (int i = 0; i < 5; ++i) {
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(i);
        EXPECT_EQ(ok.Texts(),
                  std::vector<std::wstring>{UnsafeFileMessage(L"危险" + std::to_wstring(i), files[i])});
        EXPECT_EQ(Form().CurrentPage(app::kTabs), 0);
    }
    for (const wchar_t* outside : {L"D:\\escape.bin", L"C:\\escape.bin", L"D:\\ZEZurarozu\\escape.bin"})
        EXPECT_FALSE(Exists(outside)) << outside;
}

TEST_F(SingleItemTest, HostileAddressesStayOneAddress) {
    // Quotes, blanks and shell characters reach the server as part of the address
    // (it answers /gen/1000 whatever follows); an "address" that is an option is refused.
    const wchar_t* urls[] = {
        L"{SERVER}/gen/1000/u.bin\" --dir=C:\\ -o \"evil.bin",
        L"{SERVER}/gen/1000/u.bin & echo pwned > C:\\pwned.txt",
        L"{SERVER}/gen/1000/u.bin\\\" \"--dir=C:\\\\\"",
    };
    std::wstring items;
    for (int i = 0; i < 3; ++i) {
        items += Item(L"地址" + std::to_wstring(i), urls[i], L"u" + std::to_wstring(i) + L".bin");
        Remove(Target(L"u" + std::to_wstring(i) + L".bin"));
    }
    items += Item(L"选项", L"--dir=C:\\ {SERVER}/gen/1000", L"opt.bin");
    Open(Catalog(items));
    for (int i = 0; i < 3; ++i) {
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(i);
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"地址" + std::to_wstring(i))});
        EXPECT_TRUE(
            SameBytes(test::ReadFileBytes(Target(L"u" + std::to_wstring(i) + L".bin")), Generated(1000)));
    }
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(3);
    EXPECT_EQ(ok.Texts(),
              std::vector<std::wstring>{UnsafeAddressMessage(L"--dir=C:\\ " + Server() + L"/gen/1000")});
    for (const wchar_t* outside :
         {L"C:\\evil.bin", L"C:\\pwned.txt", L"C:\\opt.bin", L"D:\\ZEZurarozu\\evil.bin", L"C:\\u0.bin"})
        EXPECT_FALSE(Exists(outside)) << outside;
}

TEST_F(SingleItemTest, LargerPartialFilesAreContinuedSmallerOnesStartOver) {
    const size_t kServed = 4300000;
    struct Case {
        size_t partial;
        bool continued;
    } cases[] = {{4096 * 1024, false}, {4097 * 1024, true}};
    Open(Catalog(Item(L"续传", L"{SERVER}/gen/" + std::to_wstring(kServed) + L"/big.bin", L"resume.bin")));
    std::wstring target = Target(L"resume.bin");
    for (const Case& c : cases) {
        Remove(target);
        // Marked bytes the server never sends: kept ones show in the result.
        ASSERT_TRUE(test::WriteFileBytes(target, std::string(c.partial, 'X')));
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(0);
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"续传")});
        // The downloader goes on from the last whole 1 MiB piece of what it found.
        std::string got = test::ReadFileBytes(target);
        size_t kept = got.find_first_not_of('X');
        ASSERT_NE(kept, std::string::npos);
        EXPECT_EQ(kept, c.continued ? size_t(4096 * 1024) : 0) << c.partial;
        EXPECT_TRUE(SameBytes(got.substr(kept), Generated(kServed).substr(kept))) << c.partial;
    }
    Remove(target);
}

TEST_F(SingleItemTest, OnlyTheProgramsOwnDownloaderRuns) {
    Open(Catalog(Item(L"组件", L"{SERVER}/gen/2000", L"own.bin")));
    std::wstring exe = sys::WorkDirectory() + L"\\Vuoaria2c.exe";
    Remove(Target(L"own.bin"));
    // Changed and held by someone who lets nobody write: refused, nothing run.
    ASSERT_TRUE(test::WriteFileBytes(exe, "MZ not ours"));
    HANDLE holder =
        CreateFileW(exe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    {
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(0);
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{kDownloaderMismatchMessage});
        EXPECT_FALSE(Exists(Target(L"own.bin")));
    }
    CloseHandle(holder);
    // Changed but free: put back and run.
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"组件")});
    EXPECT_TRUE(SameBytes(test::ReadFileBytes(exe), form::ResourceBytes(IDR_DOWNLOADER)));
    EXPECT_TRUE(SameBytes(test::ReadFileBytes(Target(L"own.bin")), Generated(2000)));
}

TEST_F(SingleItemTest, TheDownloadedFileIsStartedWithItsParameter) {
    // The item is a copy of the downloader itself, saved under a name with a blank;
    // started with its parameter it fetches one more file, which shows it ran.
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\tool.exe", form::ResourceBytes(IDR_DOWNLOADER)));
    Remove(Target(L"started.bin"));
    std::wstring parameter = L"--dir=D:\\ZEZurarozu -ostarted.bin {SERVER}/gen/321";
    Open(Catalog(Item(L"工具", L"{SERVER}/run/drive_d/tool.exe", L"my tool.exe",
                      L"parameter=" + parameter + L"\r\n")));
    Form().SetChecked(app::kRunAfterDownloadCheckBox, true);
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"工具")});
    EXPECT_TRUE(
        test::WaitUntil([] { return test::ReadFileBytes(Target(L"started.bin")) == Generated(321); }, 20000));
    Form().SetChecked(app::kRunAfterDownloadCheckBox, false);
    Remove(Target(L"started.bin"));
    Remove(Target(L"my tool.exe"));
    DeleteFileW(L"D:\\tool.exe");
}

}  // namespace
}  // namespace download
