// One item at a time through the real downloader and the test server.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <utility>

#include "app/app_events.h"
#include "app/app_state.h"
#include "app/taskbar_progress.h"
#include "download/downloader_command.h"
#include "download/downloader_process.h"
#include "catalog/http_get.h"
#include "download/target_paths.h"
#include "sys/file_facts.h"
#include "download/transfer_record.h"
#include "sys/arguments.h"
#include "sys/digest.h"
#include "sys/process.h"
#include "app/main_window_controls.h"
#include "form/message_loop.h"
#include "app/tests/download_window.h"
#include "download/flows.h"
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

std::wstring Wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

std::wstring Md5Of(const std::string& bytes) {
    sys::Md5 h;
    h.Add(bytes.data(), bytes.size());
    return Wide(sys::HexOf(h.Finish()));
}

// How many requests with ?tag=tag reached the server.
long long RequestsTagged(const std::wstring& tag) {
    return DownloadWindowTest::CountedUnder(tag).requests;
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

// A failure names what the downloader met, whatever the space on the drive, and
// never touches the file already at the target.
TEST_F(SingleItemTest, FailuresSayTheirCauseAndLeaveTheTargetAlone) {
    struct Row {
        const wchar_t* title;
        const wchar_t* url;
        const wchar_t* message;
    } rows[] = {
        {L"不存在", L"{SERVER}/gen/10/missing.bin?status=404",
         L"不存在 下载失败：服务器上没有这个文件（404）"},
        {L"已删除", L"{SERVER}/gen/10/gone.bin?status=410", L"已删除 下载失败：服务器上没有这个文件（410）"},
        {L"服务器出错", L"{SERVER}/gen/10/error.bin?status=500",
         L"服务器出错 下载失败：服务器出错或正忙（500）"},
        {L"中途断开", L"{SERVER}/gen/400000/cut.bin?cut=100000&norange=1",  // every try breaks off
         L"中途断开 下载失败：与服务器的连接一再中断"},
        {L"连不上", L"http://127.0.0.1:1/x.bin", L"连不上 下载失败：无法连接到服务器"},
    };
    std::wstring items;
    for (const Row& r : rows) items += Item(r.title, r.url, std::wstring(r.title) + L".bin");
    Open(Catalog(items));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        std::wstring target = Target(std::wstring(rows[i].title) + L".bin");
        // A complete file of an earlier download.
        ASSERT_TRUE(test::WriteFileBytes(target, "downloaded before"));
        app::State().flows.checksumPhaseSeen = true;  // left from an earlier run: each run starts without it
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(i);
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{rows[i].message});
        EXPECT_EQ(test::ReadFileBytes(target), "downloaded before") << rows[i].title;
        if (!Exists(PartialPath(target))) {  // nothing fetched: nothing of it left either
            EXPECT_FALSE(Exists(RecordPath(PartialPath(target)))) << rows[i].title;
        }
        EXPECT_EQ(Form().CurrentPage(app::kTabs), 0);
        Remove(target);
    }
}

// The downloader checks a server's certificate itself, whatever the system's TLS layer
// does (Wine's takes any), and never follows an https:// address to a plain one: each
// refusal is said with its cause, nothing is asked in the clear, and a server whose CA
// the system trusts serves.
TEST_F(SingleItemTest, UntrustedServersAndRedirectsToPlainHttpAreRefused) {
    const std::wstring tls = test::TlsServerUrl();
    ASSERT_FALSE(tls.empty());
    struct Row {
        const wchar_t* title;
        std::wstring url;
        std::wstring message;
    } rows[] = {
        {L"自签名", test::Env(L"KQ_SERVER_TLS_SELF_SIGNED") + L"/gen/5000/a.bin",
         L"自签名 下载失败：证书不受信任"},
        {L"他人证书", test::Env(L"KQ_SERVER_TLS_OTHER_HOST") + L"/gen/5000/b.bin",
         L"他人证书 下载失败：证书与服务器名称不符"},
        {L"转到明文", tls + L"/gen/5000/c.bin?redirect=http&tag=to-plain",
         L"转到明文 下载失败：服务器要求改用不加密的 http 下载,已拒绝"},
        {L"可信", tls + L"/gen/5000/d.bin", CompletionMessage(L"可信")},
    };
    std::wstring items;
    for (const Row& r : rows) items += Item(r.title, r.url, std::wstring(r.title) + L".bin");
    Open(Catalog(items));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        std::wstring target = Target(std::wstring(rows[i].title) + L".bin");
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(i);
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{rows[i].message});
        bool trusted = i == int(std::size(rows)) - 1;
        EXPECT_EQ(Exists(target), trusted) << rows[i].title;
        if (!trusted) {
            EXPECT_EQ(sys::FileSizeBytes(PartialPath(target)), 0u) << rows[i].title << ": nothing fetched";
        }
        Remove(target);
    }
    EXPECT_EQ(CountedUnder(L"to-plain").requests, 0) << "the file was asked for over http";
    EXPECT_EQ(CountedUnder(L"to-plain:head").requests, 0) << "the file was asked after over http";
}

// The same of the downloader run by itself, as the program carries it.
TEST_F(SingleItemTest, TheDownloaderByItselfTakesOnlyTrustedCertificates) {
    Open(Catalog(L""));
    const std::wstring exe = DownloaderPath(sys::WorkDirectory());
    struct Case {
        std::wstring url;
        const char* said;  // in its log; null: it downloads
    } cases[] = {
        {test::Env(L"KQ_SERVER_TLS_SELF_SIGNED") + L"/gen/5000/a.bin", "server certificate not trusted"},
        {test::Env(L"KQ_SERVER_TLS_OTHER_HOST") + L"/gen/5000/b.bin",
         "server certificate names another host"},
        {test::TlsServerUrl() + L"/gen/5000/c.bin?redirect=http", "refused (downgrade)"},
        {test::TlsServerUrl() + L"/gen/5000/d.bin", nullptr},
    };
    std::wstring log = DownloadDirectory() + L"\\alone.log", file = Target(L"alone.bin");
    for (const Case& c : cases) {
        Remove(log);
        Remove(file);
        sys::Handle run = sys::StartProcess(
            {exe,
             sys::JoinArguments({exe, L"--no-conf=true", L"--max-tries=1", L"--dir=" + DownloadDirectory(),
                                 L"-oalone.bin", L"--log=" + log, L"--log-level=notice", c.url}),
             true});
        ASSERT_TRUE(run);
        ASSERT_EQ(WaitForSingleObject(run.get(), 30000), WAIT_OBJECT_0);
        DWORD code = 1;
        GetExitCodeProcess(run.get(), &code);
        std::string said = test::ReadFileBytes(log);
        EXPECT_EQ(code == 0, c.said == nullptr) << said;
        if (c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            EXPECT_FALSE(Exists(file));
        } else {
            EXPECT_TRUE(SameBytes(test::ReadFileBytes(file), Generated(5000)));
        }
    }
    Remove(log);
    Remove(file);
}

TEST_F(SingleItemTest, AnItemWithoutAddressChangesNothing) {
    Open(Catalog(L"[无地址]\r\nType=T\r\nx64SoftUrl= \r\nFile=x.bin\r\n" +
                 Item(L"有地址", L"{SERVER}/gen/10", L"ok.bin")));
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(1);
    ASSERT_EQ(ok.Texts().size(), 1u);
    app::OnRowDownloadButton({0});  // such a row has no button; the handler alone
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
    // No File at all: nothing to save it as, and the message says which key is missing.
    Open(Catalog(Item(L"无文件名", L"{SERVER}/gen/100", L"")));
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{MissingFileMessage(L"无文件名")});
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

// A partial file is continued only from aria2c's own record of what it holds:
// bytes of unknown origin, large or small, never end up in a "completed" file.
TEST_F(SingleItemTest, PartialFilesAreContinuedOnlyWithTheirControlFile) {
    const size_t kServed = 4300000;
    Open(Catalog(Item(L"续传", L"{SERVER}/gen/" + std::to_wstring(kServed) + L"/big.bin", L"resume.bin")));
    std::wstring target = Target(L"resume.bin");
    for (size_t partial : {size_t(4096 * 1024), size_t(4097 * 1024), kServed}) {
        Remove(target);
        ASSERT_TRUE(test::WriteFileBytes(PartialPath(target), std::string(partial, 'X')));
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(0);
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"续传")});
        EXPECT_TRUE(SameBytes(test::ReadFileBytes(target), Generated(kServed))) << partial;
        EXPECT_FALSE(Exists(PartialPath(target)));
    }
    Remove(target);
}

TEST_F(SingleItemTest, AnInterruptedDownloadIsContinuedFromItsControlFile) {
    const size_t kServed = 12000000;
    std::wstring url = Server() + L"/gen/" + std::to_wstring(kServed) + L"/big.bin?rate=1000000";
    Open(Catalog(Item(L"断点", url + L"&tag=resumed", L"resume2.bin")));
    std::wstring target = Target(L"resume2.bin");
    Remove(target);
    // An earlier run of the downloader that ended half way, its record saved each second,
    // beside the program's record of where its bytes came from.
    PartialRecord record;
    record.source = SourceOf(url + L"&tag=resumed");
    record.facts.length = kServed;
    record.saved = sys::NowSeconds();
    ASSERT_TRUE(test::WriteFileBytes(RecordPath(PartialPath(target)), FormatPartialRecord(record)));
    std::wstring exe = DownloaderPath(sys::WorkDirectory());
    std::wstring line = sys::JoinArguments({exe, L"-oresume2.bin.part", url, L"--dir=" + DownloadDirectory(),
                                            L"--auto-save-interval=1", L"--file-allocation=none"});
    sys::Handle earlier = sys::StartProcess({exe, line, true});
    ASSERT_TRUE(earlier);
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            Sleep(200);
            return Exists(ControlFilePath(PartialPath(target))) &&
                   test::ReadFileBytes(PartialPath(target)).size() > 4200 * 1024;
        },
        20000));
    Sleep(2500);  // past at least one save of the record
    TerminateProcess(earlier.get(), 1);
    WaitForSingleObject(earlier.get(), 5000);

    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"断点")});
    EXPECT_TRUE(SameBytes(test::ReadFileBytes(target), Generated(kServed)));
    // Fewer bytes came from the server than the file holds.
    long long requests = 0, sent = 0;
    sscanf(catalog::HttpGet(Server() + L"/count/resumed").c_str(), "%lld %lld", &requests, &sent);
    EXPECT_GT(requests, 0);
    EXPECT_LT(sent, (long long)kServed) << "the file was fetched whole again";
    Remove(target);
}

// The catalog's digests decide: a file that matches takes the target's place, one
// that does not is deleted and said so, and a digest that is no digest stops the
// item before anything is fetched. The digest checked is the one of the address used.
TEST_F(SingleItemTest, CatalogDigestsDecideWhatIsKept) {
    std::string served = Generated(70000);
    std::wstring sha = Sha256Of(served), wrong = sha;
    wrong[0] = wrong[0] == L'0' ? L'1' : L'0';
    std::wstring upper = sha;
    for (wchar_t& c : upper) c = (c >= L'a' && c <= L'f') ? wchar_t(c - 32) : c;
    struct Row {
        const wchar_t* title;
        std::wstring keys;
        std::wstring message;
        bool kept;
    } rows[] = {
        {L"相符", L"SHA256=" + sha, CompletionMessage(L"相符"), true},
        {L"大写", L"SHA256=" + upper, CompletionMessage(L"大写"), true},
        {L"只有MD5", L"MD5=" + Md5Of(served), CompletionMessage(L"只有MD5"), true},
        {L"不符", L"SHA256=" + wrong, HashMismatchMessage(L"不符"), false},
        {L"一对一错", L"SHA256=" + sha + L"\r\nMD5=0123456789abcdef0123456789abcdef",
         HashMismatchMessage(L"一对一错"), false},
        {L"格式错误", L"SHA256=" + sha.substr(0, 63) + L"g", MalformedHashMessage(L"格式错误"), false},
        {L"长度不对", L"MD5=" + sha, MalformedHashMessage(L"长度不对"), false},
        // The test's Windows is 64-bit: x64SoftUrl is the address, x64SHA256 its digest.
        {L"x64相符",
         L"x64SoftUrl={SERVER}/gen/70000/y?tag={TAG}\r\nx64SHA256=" + sha + L"\r\nSHA256=" + wrong,
         CompletionMessage(L"x64相符"), true},
        {L"x64不符",
         L"x64SoftUrl={SERVER}/gen/70000/y?tag={TAG}\r\nx64SHA256=" + wrong + L"\r\nSHA256=" + sha,
         HashMismatchMessage(L"x64不符"), false},
    };
    std::wstring items;
    for (size_t i = 0; i < std::size(rows); ++i) {
        std::wstring file = L"digest" + std::to_wstring(i) + L".bin";
        std::wstring tag = L"digest" + std::to_wstring(i), keys = rows[i].keys;
        for (size_t at; (at = keys.find(L"{TAG}")) != std::wstring::npos;) keys.replace(at, 5, tag);
        items += Item(rows[i].title, L"{SERVER}/gen/70000/x?tag=" + tag, file, keys + L"\r\n");
        Remove(Target(file));
    }
    Open(Catalog(items));
    for (size_t i = 0; i < std::size(rows); ++i) {
        std::wstring target = Target(L"digest" + std::to_wstring(i) + L".bin");
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(int(i));
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{rows[i].message}) << rows[i].title;
        // A file that failed its digest is damaged, a warning as the downloader's own failed check is.
        if (rows[i].message == HashMismatchMessage(rows[i].title)) {
            EXPECT_EQ(ok.Icons(), std::vector<HICON>{LoadIconW(nullptr, IDI_WARNING)}) << rows[i].title;
        }
        EXPECT_EQ(Exists(target), rows[i].kept) << rows[i].title;
        if (rows[i].kept) {
            EXPECT_TRUE(SameBytes(test::ReadFileBytes(target), served));
        }
        EXPECT_FALSE(Exists(PartialPath(target))) << rows[i].title;
        bool malformed = rows[i].message == MalformedHashMessage(rows[i].title);
        EXPECT_EQ(RequestsTagged(L"digest" + std::to_wstring(i)) == 0, malformed) << rows[i].title;
        EXPECT_EQ(Form().CurrentPage(app::kTabs), 0);
        Remove(target);
    }
}

TEST_F(SingleItemTest, AFileAlreadyThereIsCheckedBeforeAnyRequest) {
    std::string served = Generated(90000);
    Open(Catalog(Item(L"已有", L"{SERVER}/gen/90000/x?tag=present", L"present.bin",
                      L"SHA256=" + Sha256Of(served) + L"\r\n")));
    std::wstring target = Target(L"present.bin");
    ASSERT_TRUE(test::WriteFileBytes(target, served));
    {
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(0);
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"已有")});
        EXPECT_EQ(RequestsTagged(L"present"), 0);
    }
    // A file of that name whose digest differs is downloaded again.
    ASSERT_TRUE(test::WriteFileBytes(target, std::string(90000, 'X')));
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"已有")});
    EXPECT_EQ(RequestsTagged(L"present"), 1);
    EXPECT_TRUE(SameBytes(test::ReadFileBytes(target), served));
    Remove(target);
}

// What the download page shows belongs to the job it shows: a job that fails
// before any readout leaves no figure of the job before it, and nothing that says it
// is still being fetched behind its message.
TEST_F(SingleItemTest, AJobStartsWithAnEmptyPage) {
    Open(Catalog(Item(L"先", L"{SERVER}/gen/300000/a", L"first.bin") +
                 Item(L"后", L"{SERVER}/gen/10/b?status=404", L"second.bin")));
    {
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(0);
    }
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(1);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{L"后 下载失败：服务器上没有这个文件（404）"});
    for (const wchar_t* label : {app::kTotalSizeLabel, app::kDoneLabel, app::kTimeLeftLabel})
        EXPECT_EQ(Form().GetText(label), L"-") << label;
    EXPECT_EQ(Form().GetText(app::kSpeedLabel), L"下载失败");
    EXPECT_EQ(Form().GetText(app::kPercentLabel), L"0%");
    RECT bar = Form().Bounds(app::kBar);
    EXPECT_EQ(bar.right - bar.left, 0);
    Remove(Target(L"first.bin"));
}

// The taskbar button shows the progress of a job, the failure of one, and nothing
// once the list is back.
class RecordingTaskbar : public app::TaskbarProgress {
public:
    void Show(HWND, State state, int percent) override { shown.push_back({state, percent}); }
    std::vector<std::pair<State, int>> shown;
};

TEST_F(SingleItemTest, TheTaskbarButtonFollowsTheDownload) {
    RecordingTaskbar taskbar;
    app::UseTaskbar(&taskbar);
    Open(Catalog(Item(L"慢", L"{SERVER}/gen/2000000/a?cap=700000", L"taskbar.bin") +
                 Item(L"坏", L"{SERVER}/gen/10/b?status=404", L"taskbar-bad.bin")));
    {
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(0);
    }
    using State = app::TaskbarProgress::State;
    ASSERT_GE(taskbar.shown.size(), 3u);
    EXPECT_TRUE(taskbar.shown.front() == std::make_pair(State::Normal, 0));
    bool between = false;
    for (auto& s : taskbar.shown)
        between = between || (s.first == State::Normal && s.second > 0 && s.second < 100);
    EXPECT_TRUE(between) << "progress shown while it ran";
    EXPECT_EQ(taskbar.shown.back().first, State::None);
    taskbar.shown.clear();
    {
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(1);
    }
    bool error = false;
    for (auto& s : taskbar.shown) error = error || s.first == State::Error;
    EXPECT_TRUE(error);
    EXPECT_EQ(taskbar.shown.back().first, State::None);
    app::UseTaskbar(nullptr);
    Remove(Target(L"taskbar.bin"));
}

// A file that cannot be started is said so, with the system's reason in words (no
// "%1" of its own), and the download's completion follows, as in the multi-task flow.
TEST_F(SingleItemTest, AFileThatCannotBeStartedIsSaidSo) {
    Open(Catalog(Item(L"不是程序", L"{SERVER}/gen/5000/a", L"not-a-program.exe")));
    Form().SetChecked(app::kRunAfterDownloadCheckBox, true);
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    Form().SetChecked(app::kRunAfterDownloadCheckBox, false);
    ASSERT_EQ(ok.Texts().size(), 2u);
    std::wstring said = ok.Texts()[0], start = StartFailureMessage(Target(L"not-a-program.exe"), L"");
    EXPECT_EQ(said.rfind(start, 0), 0u) << "starts so";
    EXPECT_GT(said.size(), start.size()) << "with a reason";
    EXPECT_EQ(said.find(L"%1"), std::wstring::npos) << said;
    EXPECT_NE(said.find(L"not-a-program.exe", start.size()), std::wstring::npos) << "naming the file";
    EXPECT_EQ(ok.Texts()[1], CompletionMessage(L"不是程序"));
    Remove(Target(L"not-a-program.exe"));
}

// A drive's root as the download folder: its files are named with one backslash after
// the drive, as Explorer names them.
TEST_F(SingleItemTest, ADriveRootAsDownloadFolderNamesItsFilesWithOneBackslash) {
    Open(Catalog(Item(L"根目录", L"{SERVER}/gen/5000/root", L"root-file.exe")));
    app::State().downloadDirectory = L"D:\\";
    Form().SetChecked(app::kRunAfterDownloadCheckBox, true);
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    Form().SetChecked(app::kRunAfterDownloadCheckBox, false);
    ASSERT_EQ(ok.Texts().size(), 2u);
    EXPECT_EQ(ok.Texts()[0].rfind(StartFailureMessage(L"D:\\root-file.exe", L""), 0), 0u) << ok.Texts()[0];
    EXPECT_EQ(ok.Texts()[0].find(L"\\\\"), std::wstring::npos) << ok.Texts()[0];
    EXPECT_EQ(Form().GetText(app::kPathLabel), L"D:\\");
    Remove(L"D:\\root-file.exe");
}

int cancelAfterMs = 0;
void CALLBACK CancelWhenDue(HWND, UINT, UINT_PTR timer, DWORD) {
    static DWORD started = 0;
    if (!download::DownloaderRunning()) return;
    if (!started) started = GetTickCount();
    if (int(GetTickCount() - started) < cancelAfterMs) return;
    KillTimer(nullptr, timer);
    started = 0;
    test::Click(app::State().mainForm.Get(app::kCancelButton), 5, 5);
}

// "取消下载" stops the download, keeps what it has, and the next download of the
// item goes on from there.
TEST_F(SingleItemTest, ACancelledDownloadIsContinuedNextTime) {
    // About 7 s for the whole file: at 5 s, most of it is there.
    const size_t kServed = 24u << 20;
    Open(Catalog(Item(L"取消", L"{SERVER}/gen/" + std::to_wstring(kServed) + L"/c?cap=3500000&tag=cancelled",
                      L"cancelled.bin")));
    std::wstring target = Target(L"cancelled.bin");
    Remove(target);
    {
        test::MessageBoxAnswerer none(IDOK);
        cancelAfterMs = 5000;  // before the downloader's first save of its own: it saves when stopped
        UINT_PTR timer = SetTimer(nullptr, 0, 200, CancelWhenDue);
        ClickRowButton(0);
        KillTimer(nullptr, timer);
        EXPECT_TRUE(none.Texts().empty()) << "a cancel is no failure";
        EXPECT_EQ(Form().CurrentPage(app::kTabs), app::kListPage);
        EXPECT_TRUE(Exists(PartialPath(target)));
        EXPECT_TRUE(Exists(ControlFilePath(PartialPath(target))));
        EXPECT_FALSE(Exists(target));
    }
    long long before = 0, sentBefore = 0;
    sscanf(catalog::HttpGet(Server() + L"/count/cancelled").c_str(), "%lld %lld", &before, &sentBefore);
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"取消")});
    EXPECT_TRUE(SameBytes(test::ReadFileBytes(target), Generated(kServed)));
    long long after = 0, sentAfter = 0;
    sscanf(catalog::HttpGet(Server() + L"/count/cancelled").c_str(), "%lld %lld", &after, &sentAfter);
    EXPECT_LT(sentAfter - sentBefore, (long long)kServed / 2) << "the second download fetched what it had";
    Remove(target);
}

// A downloader that dies (a crash, or ended from outside) ends the job at once with a
// message naming it and its exit status; what it fetched stays for the next try.
DWORD killedAt = 0;
void CALLBACK KillDownloaderOnceRunning(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!download::DownloaderRunning() ||
        sys::FileSizeBytes(PartialPath(DownloadWindowTest::Target(L"dies.bin"))) == 0)
        return;
    KillTimer(nullptr, timer);
    killedAt = GetTickCount();
    TerminateProcess(download::RunningDownloader(), 0xC0000005);  // as an access violation ends it
}

TEST_F(SingleItemTest, ADownloaderThatDiesIsSaidSoAndItsPartialFileStays) {
    std::wstring target = Target(L"dies.bin");
    Remove(target);
    Open(Catalog(Item(L"中断", L"{SERVER}/gen/20000000/d?rate=1000000&tag=dies", L"dies.bin")));
    test::MessageBoxAnswerer ok(IDOK);
    killedAt = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, KillDownloaderOnceRunning);
    ClickRowButton(0);
    KillTimer(nullptr, timer);
    ASSERT_NE(killedAt, 0u);
    ASSERT_TRUE(ok.WaitForCount(1));
    EXPECT_LT(GetTickCount() - killedAt, 5000u);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{L"中断 下载失败：下载程序意外退出（0xC0000005）"});
    EXPECT_TRUE(Exists(PartialPath(target)));
    EXPECT_FALSE(Exists(target));
    Remove(target);
}

TEST_F(SingleItemTest, OnlyTheProgramsOwnDownloaderRuns) {
    Open(Catalog(Item(L"组件", L"{SERVER}/gen/2000", L"own.bin")));
    std::wstring exe = DownloaderPath(sys::WorkDirectory());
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

TEST_F(SingleItemTest, AFileThatFailsItsDigestIsNeverStarted) {
    // Started, this copy of the downloader would fetch started.bin.
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\tool.exe", form::ResourceBytes(IDR_DOWNLOADER)));
    Remove(Target(L"started.bin"));
    std::wstring parameter = L"--dir=D:\\ZEZurarozu -ostarted.bin {SERVER}/gen/321";
    Open(Catalog(Item(L"被改过", L"{SERVER}/run/drive_d/tool.exe", L"changed.exe",
                      L"parameter=" + parameter + L"\r\nSHA256=" + Sha256Of("not the tool") + L"\r\n")));
    Form().SetChecked(app::kRunAfterDownloadCheckBox, true);
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{HashMismatchMessage(L"被改过")});
    Sleep(3000);
    EXPECT_FALSE(Exists(Target(L"started.bin")));
    EXPECT_FALSE(Exists(Target(L"changed.exe")));
    Form().SetChecked(app::kRunAfterDownloadCheckBox, false);
    DeleteFileW(L"D:\\tool.exe");
}

}  // namespace
}  // namespace download
