// Downloads against bad servers, through the real downloader and the test server:
// what passes by itself is got past without the user, what was fetched is kept when it
// cannot be, and a finished download is never lost.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>

#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "app/tests/download_window.h"
#include "catalog/catalog_loader.h"
#include "catalog/http_get.h"
#include "download/target_directory.h"
#include "download/target_paths.h"
#include "download/downloader_process.h"
#include "download/messages.h"
#include "download/downloader_output.h"
#include "form/message_box.h"
#include "sys/digest.h"
#include "sys/file_digest.h"
#include "sys/held_file.h"
#include "sys/gbk.h"
#include "tests/support/gui_driver.h"

namespace download {
namespace {

const size_t kMiB = 1u << 20;

using RecoveryTest = DownloadWindowTest;

testing::AssertionResult SameBytes(const std::string& got, const std::string& expected) {
    if (got == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << got.size() << " bytes instead of " << expected.size();
}

double SecondsSince(DWORD start) {
    return (GetTickCount() - start) / 1000.0;
}

// A connection cut once, or one that stops sending once, costs the user nothing: the
// downloader goes on from what it has.
TEST_F(RecoveryTest, ACutOrAStallOnceCompletesWithoutTheUser) {
    struct Row {
        const wchar_t* title;
        size_t size;
        const wchar_t* fault;
    } rows[] = {
        {L"断开一次", 24 * kMiB, L"cutat=3145728"},
        {L"停顿一次", 24 * kMiB, L"stall=120000&stallat=3145728"},
        // One piece, one connection: it waits out the time-out, then resumes.
        {L"单连接停顿", 900000, L"stall=120000&stallat=500000"},
    };
    std::wstring items;
    for (size_t i = 0; i < std::size(rows); ++i) {
        std::wstring file = L"recover" + std::to_wstring(i) + L".bin";
        items += Item(rows[i].title,
                      L"{SERVER}/gen/" + std::to_wstring(rows[i].size) + L"/x?" + rows[i].fault +
                          L"&once=1&tag=recover" + std::to_wstring(i),
                      file);
        Remove(Target(file));
    }
    Open(Catalog(items));
    for (size_t i = 0; i < std::size(rows); ++i) {
        test::MessageBoxAnswerer ok(IDOK);
        DWORD start = GetTickCount();
        ClickRowButton(int(i));
        EXPECT_LT(SecondsSince(start), 45.0) << rows[i].title;
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(rows[i].title)});
        std::wstring target = Target(L"recover" + std::to_wstring(i) + L".bin");
        EXPECT_TRUE(SameBytes(test::ReadFileBytes(target), Generated(rows[i].size))) << rows[i].title;
        EXPECT_TRUE(CountedUnder(L"recover" + std::to_wstring(i)).healed)
            << "the fault struck: " << rows[i].title;
        Remove(target);
    }
}

// The next address of the item takes over from a dead one: with a digest as one more
// source of the same file, without one as the next try.
TEST_F(RecoveryTest, ADeadFirstAddressCompletesFromTheNext) {
    std::string served = Generated(3 * kMiB);
    std::wstring backups = L"SoftUrl_2={SERVER}/gen/3145728/x\r\n";
    Open(Catalog(Item(L"有校验", L"http://127.0.0.1:1/dead.bin", L"dead1.bin",
                      backups + L"SHA256=" + Sha256Of(served) + L"\r\n") +
                 Item(L"无校验", L"http://127.0.0.1:1/dead.bin", L"dead2.bin", backups)));
    for (int row = 0; row < 2; ++row) {
        std::wstring target = Target(L"dead" + std::to_wstring(row + 1) + L".bin");
        Remove(target);
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(row);
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(row == 0 ? L"有校验" : L"无校验")});
        EXPECT_TRUE(SameBytes(test::ReadFileBytes(target), served)) << row;
        Remove(target);
    }
}

// With a digest, every address of the item serves pieces of the file at once.
TEST_F(RecoveryTest, WithADigestBothServersServe) {
    const size_t kSize = 16 * kMiB;
    std::string served = Generated(kSize);
    std::wstring path = L"/gen/" + std::to_wstring(kSize) + L"/x?cap=1000000&tag=";
    Open(Catalog(Item(L"两个来源", L"{SERVER}" + path + L"sourceA", L"sources.bin",
                      L"SoftUrl_2={SERVER2}" + path + L"sourceB\r\nSHA256=" + Sha256Of(served) + L"\r\n")));
    Remove(Target(L"sources.bin"));
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"两个来源")});
    EXPECT_TRUE(SameBytes(test::ReadFileBytes(Target(L"sources.bin")), served));
    for (const wchar_t* tag : {L"sourceA", L"sourceB"})
        EXPECT_GT(CountedUnder(tag).bytes, (long long)kSize / 4) << tag;
    Remove(Target(L"sources.bin"));
}

// A file without a digest that is already there and unchanged on the server is not
// fetched again; once the server's file changes, it is.
TEST_F(RecoveryTest, AnUnchangedFileIsNotFetchedAgain) {
    const size_t kSize = 8 * kMiB;
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\served.bin", Generated(kSize)));
    Open(Catalog(Item(L"不变", L"{SERVER}/run/drive_d/served.bin?tag=unchanged", L"unchanged.bin")));
    std::wstring target = Target(L"unchanged.bin");
    Remove(target);
    long long sent[2] = {};
    for (int click = 0; click < 2; ++click) {
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(0);
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"不变")}) << click;
        EXPECT_TRUE(SameBytes(test::ReadFileBytes(target), Generated(kSize))) << click;
        sent[click] = CountedUnder(L"unchanged").bytes;
    }
    EXPECT_GE(sent[0], (long long)kSize);
    EXPECT_LT(sent[1] - sent[0], (long long)kSize / 100) << "the second click fetched the file again";

    std::string changed(kSize + 1, 'N');
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\served.bin", changed));
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"不变")});
    EXPECT_TRUE(SameBytes(test::ReadFileBytes(target), changed));
    Remove(target);
    DeleteFileW(L"D:\\served.bin");
}

// The percentages the page showed while the downloader ran.
std::vector<std::wstring> percentsSeen;
void CALLBACK WatchPercent(HWND, UINT, UINT_PTR, DWORD) {
    if (DownloaderRunning()) percentsSeen.push_back(app::State().mainForm.GetText(app::kPercentLabel));
}

// A download that fails at 70 % keeps what it has, and the next try fetches the rest,
// showing what it holds from the start.
TEST_F(RecoveryTest, AFailureKeepsWhatWasFetched) {
    // Large beside what the connections that break off have in flight, which the server
    // counts as sent.
    const size_t kSize = 64 * kMiB;
    std::wstring url = L"{SERVER}/gen/" + std::to_wstring(kSize) + L"/x?tag=seventy&cutat=" +
                       std::to_wstring(kSize * 7 / 10);
    Open(Catalog(Item(L"七成", url, L"seventy.bin")));
    std::wstring target = Target(L"seventy.bin");
    Remove(target);
    {
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(0);
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{L"七成 下载失败：与服务器的连接一再中断"});
        EXPECT_FALSE(Exists(target));
        EXPECT_TRUE(Exists(PartialPath(target)));
        EXPECT_TRUE(Exists(ControlFilePath(PartialPath(target))));
        EXPECT_FALSE(Exists(ControlFilePath(PartialPath(target)) + L"__temp"));
    }
    long long first = CountedUnder(L"seventy").bytes;
    catalog::HttpGet(Server() + L"/heal/seventy");
    test::MessageBoxAnswerer ok(IDOK);
    percentsSeen.clear();
    UINT_PTR timer = SetTimer(nullptr, 0, 20, WatchPercent);
    ClickRowButton(0);
    KillTimer(nullptr, timer);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"七成")});
    ASSERT_FALSE(percentsSeen.empty());
    auto low = std::find_if(percentsSeen.begin(), percentsSeen.end(),
                            [](const std::wstring& percent) { return PercentNumber(percent) < 60; });
    EXPECT_TRUE(low == percentsSeen.end()) << "shown before the downloader's first readout too: " << *low;
    EXPECT_TRUE(SameBytes(test::ReadFileBytes(target), Generated(kSize)));
    EXPECT_LT(CountedUnder(L"seventy").bytes - first, (long long)kSize / 2) << "the next try began again";
    EXPECT_FALSE(Exists(PartialPath(target)));
    EXPECT_FALSE(Exists(RecordPath(PartialPath(target))));
    Remove(target);
}

// While the server sends nothing, the page says so: no speed, no time left.
struct StallWatch {
    bool zeroSpeed = false, noTimeLeft = false;
};
StallWatch stallWatch;
void CALLBACK WatchTheStall(HWND, UINT, UINT_PTR timer, DWORD) {
    form::Form& f = app::State().mainForm;
    if (!DownloaderRunning()) return;
    stallWatch.zeroSpeed = stallWatch.zeroSpeed || f.GetText(app::kSpeedLabel) == L"0B/s";
    stallWatch.noTimeLeft = stallWatch.noTimeLeft || f.GetText(app::kTimeLeftLabel) == kNoTimeLeft;
    if (stallWatch.zeroSpeed && stallWatch.noTimeLeft) {
        KillTimer(nullptr, timer);
        test::Click(f.Get(app::kCancelButton), 5, 5);
    }
}

TEST_F(RecoveryTest, TheReadoutFollowsAStall) {
    Open(Catalog(Item(L"停住", L"{SERVER}/gen/25165824/x?stall=120000", L"stalled.bin")));
    Remove(Target(L"stalled.bin"));
    stallWatch = StallWatch();
    test::MessageBoxAnswerer none(IDOK);
    UINT_PTR timer = SetTimer(nullptr, 0, 250, WatchTheStall);
    DWORD start = GetTickCount();
    ClickRowButton(0);  // ends when the watch has seen the stall and cancelled
    KillTimer(nullptr, timer);
    EXPECT_TRUE(stallWatch.zeroSpeed);
    EXPECT_TRUE(stallWatch.noTimeLeft);
    EXPECT_LT(SecondsSince(start), 40.0);
    EXPECT_TRUE(none.Texts().empty());
    Remove(Target(L"stalled.bin"));
}

// A drive too small for the file is said so before a byte is written; one that fills
// up during a download of unknown length gets the space message, and leaves no
// half-written control file behind.
TEST_F(RecoveryTest, ASmallDriveIsSaidSo) {
    std::wstring small = test::Env(L"KQ_SMALL_DRIVE");
    if (small.empty()) GTEST_SKIP() << "no small drive in this run (tools/run-tests.sh mounts one)";
    Open(Catalog(Item(L"太大", L"{SERVER}/gen/33554432/big.bin", L"big.bin") +
                 Item(L"不知大小", L"{SERVER}/gen/33554432/unknown.bin?nolength=1", L"unknown.bin")));
    std::wstring folder = small + L"\\ZEZurarozu";
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(
        ApplyChosenDownloadDirectory(app::State().mainView, folder, false, app::State().downloadDirectory));
    {
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(0);
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{SpaceMessage(small.substr(0, 1), 32 * kMiB)});
        EXPECT_FALSE(Exists(folder + L"\\big.bin.part"));
    }
    {
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(1);
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{SpaceMessage(small.substr(0, 1), 0)});
        EXPECT_FALSE(Exists(folder + L"\\unknown.bin.part.aria2__temp"));
    }
    for (const wchar_t* file : {L"\\big.bin", L"\\unknown.bin"}) Remove(folder + file);
    RemoveDirectoryW(folder.c_str());
    ApplyChosenDownloadDirectory(app::State().mainView, DownloadDirectory(), false,
                                 app::State().downloadDirectory);
}

// Closing the window while the finished file is checked asks first, as during the
// transfer; on Yes the finished file stays and is checked, not fetched, next time.
test::MessageBoxAnswerer* closeAnswerer = nullptr;
bool closedDuringCheck = false;
void CALLBACK CloseDuringTheCheck(HWND, UINT, UINT_PTR timer, DWORD) {
    form::Form& f = app::State().mainForm;
    if (!IsWindow(f.Handle()) || f.GetText(app::kSpeedLabel) != kVerifyingText) return;
    KillTimer(nullptr, timer);
    closedDuringCheck = true;
    closeAnswerer->SetButton(IDYES);
    test::Click(f.Get(app::kCloseButton), 5, 5);
}

// The digest of the test server's generated bytes, made a piece at a time.
std::string GeneratedSha256(size_t n) {
    sys::Sha256 h;
    std::string piece = test::GeneratedBytes(1 << 20);  // the pattern repeats every 256 bytes
    for (size_t done = 0; done < n; done += piece.size())
        h.Add(piece.data(), std::min(piece.size(), n - done));
    return sys::HexOf(h.Finish());
}

std::string FileSha256(const std::wstring& path) {
    sys::FileDigests digests;
    sys::HeldFile file = sys::HeldFile::Open(path, sys::Hold::NoWriting);
    return file && sys::DigestOpenFile(file.get(), digests) ? digests.sha256 : std::string();
}

TEST_F(RecoveryTest, AFinishedDownloadIsNeverLost) {
    // Its check outlasts the question and the close (under Wine each takes about 2 s).
    const size_t kSize = 1024 * kMiB;
    std::string sha256 = GeneratedSha256(kSize);
    std::wstring target = Target(L"finished.bin");
    Remove(target);
    Open(Catalog(Item(L"校验中关闭", L"{SERVER}/gen/" + std::to_wstring(kSize) + L"/x?tag=finished",
                      L"finished.bin", L"SHA256=" + std::wstring(sha256.begin(), sha256.end()) + L"\r\n")));
    {
        // The first message box of a process loads its font, which under Wine can take
        // longer than the check: done before the one that matters.
        test::MessageBoxAnswerer warmUp(IDOK);
        form::ShowMessage(L"预热", MB_OK);
    }
    {
        test::MessageBoxAnswerer answerer(IDOK);
        closeAnswerer = &answerer;
        closedDuringCheck = false;
        UINT_PTR timer = SetTimer(nullptr, 0, 20, CloseDuringTheCheck);
        ClickRowButton(0);
        KillTimer(nullptr, timer);
        ASSERT_TRUE(closedDuringCheck) << "the check ended before the close";
        EXPECT_EQ(answerer.Texts(), std::vector<std::wstring>{kCloseButtonQuestion});
        EXPECT_FALSE(IsWindow(Form().Handle()));
    }
    EXPECT_FALSE(Exists(target));
    EXPECT_EQ(FileSha256(PartialPath(target)), sha256);
    long long fetched = CountedUnder(L"finished").requests;

    OpenAddress(catalogFile_);
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"校验中关闭")});
    EXPECT_EQ(FileSha256(target), sha256);
    EXPECT_EQ(CountedUnder(L"finished").requests, fetched) << "fetched again";
    Remove(target);
}

// The quit question stays open until the transfer has completed behind it, then is
// answered Yes.
void AnswerOnceCompleted(std::wstring partial, long long size, std::atomic<bool>* asked) {
    for (int i = 0; i < 1500; ++i, Sleep(20)) {
        HWND box = test::FindDialog(L"提示");
        if (!box || !test::FindChildByText(box, kCloseButtonQuestion)) continue;
        *asked = true;
        bool completed = false;
        for (int j = 0; j < 1500 && !completed; ++j, Sleep(20))
            completed = DownloadWindowTest::CountedUnder(L"behind").bytes == size &&
                        !DownloadWindowTest::Exists(ControlFilePath(partial)) &&
                        GetFileAttributesW(partial.c_str()) != INVALID_FILE_ATTRIBUTES;
        Sleep(1500);  // the downloader ends
        HWND yes = GetDlgItem(box, IDYES);
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), (LPARAM)yes);
        return;
    }
}

void CALLBACK CloseWhileDownloading(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!DownloaderRunning()) return;
    KillTimer(nullptr, timer);
    test::Click(app::State().mainForm.Get(app::kCloseButton), 5, 5);
}

// A transfer that completes while the quit question is open is kept as completed: the
// next start checks and moves it, and the server sends the file once in all.
TEST_F(RecoveryTest, ATransferCompletedBehindTheQuitQuestionIsNotFetchedAgain) {
    const long long kSize = 600000;
    std::wstring target = Target(L"behind.bin");
    Remove(target);
    Open(Catalog(Item(L"问题后面", L"{SERVER}/gen/600000/x?rate=300000&tag=behind", L"behind.bin")));
    {
        std::atomic<bool> asked{false};
        std::thread answerer(AnswerOnceCompleted, PartialPath(target), kSize, &asked);
        SetTimer(nullptr, 0, 20, CloseWhileDownloading);
        ClickRowButton(0);
        answerer.join();
        ASSERT_TRUE(asked);
        EXPECT_FALSE(IsWindow(Form().Handle()));
    }
    EXPECT_FALSE(Exists(target));
    EXPECT_TRUE(SameBytes(test::ReadFileBytes(PartialPath(target)), Generated(kSize)));

    OpenAddress(catalogFile_);
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"问题后面")});
    EXPECT_TRUE(SameBytes(test::ReadFileBytes(target), Generated(kSize)));
    EXPECT_EQ(CountedUnder(L"behind").bytes, kSize) << "sent again";
    Remove(target);
}

// A target that cannot be replaced (another program holds it) keeps the checked file
// as the partial one and says why; the next try takes it without fetching it.
TEST_F(RecoveryTest, AFailedMoveKeepsTheFileAndSaysWhy) {
    std::string served = Generated(2 * kMiB);
    std::wstring target = Target(L"held.bin");
    Remove(target);
    Open(Catalog(Item(L"被占用", L"{SERVER}/gen/2097152/x?tag=held", L"held.bin",
                      L"SHA256=" + Sha256Of(served) + L"\r\n")));
    ASSERT_TRUE(test::WriteFileBytes(target, "an older file, open elsewhere"));
    HANDLE holder =
        CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    {
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(0);
        ASSERT_EQ(ok.Texts().size(), 1u);
        std::wstring said = MoveFailedMessage(L"被占用", target, L"");
        EXPECT_EQ(ok.Texts()[0].substr(0, said.find(L"\r\n\r\n")), said.substr(0, said.find(L"\r\n\r\n")));
        EXPECT_GT(ok.Texts()[0].size(), said.size()) << "with the system's reason";
    }
    CloseHandle(holder);
    EXPECT_TRUE(SameBytes(test::ReadFileBytes(PartialPath(target)), served));
    EXPECT_EQ(test::ReadFileBytes(target), "an older file, open elsewhere");
    long long fetched = CountedUnder(L"held").requests;
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"被占用")});
    EXPECT_TRUE(SameBytes(test::ReadFileBytes(target), served));
    EXPECT_EQ(CountedUnder(L"held").requests, fetched) << "fetched again";
    Remove(target);
}

// Each job uses what the catalog said when the download was asked for: a catalog
// changed and loaded again during the run changes neither the address nor the file of
// a later job.
std::wstring catalogSource;
void CALLBACK ReloadAnotherCatalog(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!DownloaderRunning()) return;
    KillTimer(nullptr, timer);
    std::wstring rewritten =
        DownloadWindowTest::Catalog(DownloadWindowTest::Item(L"甲", L"http://127.0.0.1:1/a", L"other-a.bin") +
                                    DownloadWindowTest::Item(L"乙", L"http://127.0.0.1:1/b", L"other-b.bin"));
    test::WriteFileBytes(catalogSource, sys::ToGbk(rewritten));
    catalog::StartLoader(catalog::LoadRequest::Retry);
}

TEST_F(RecoveryTest, AJobKeepsWhatWasReadAtTheClick) {
    for (const wchar_t* f : {L"read-a.bin", L"read-b.bin", L"other-a.bin", L"other-b.bin"}) Remove(Target(f));
    Open(Catalog(Item(L"甲", L"{SERVER}/gen/3000000/a?cap=1000000", L"read-a.bin") +
                 Item(L"乙", L"{SERVER}/gen/4000/b", L"read-b.bin")),
         2);
    form::ListView list = Form().List(app::kItemListView);
    ASSERT_EQ(list.RowCount(), 2);
    list.SetChecked(0, true);
    list.SetChecked(1, true);
    test::MessageBoxAnswerer ok(IDOK);
    catalogSource = catalogFile_;
    UINT_PTR timer = SetTimer(nullptr, 0, 50, ReloadAnotherCatalog);
    ClickControl(app::kDownloadTickedButton);
    KillTimer(nullptr, timer);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"")});
    EXPECT_TRUE(SameBytes(test::ReadFileBytes(Target(L"read-b.bin")), Generated(4000)));
    EXPECT_FALSE(Exists(Target(L"other-b.bin")));
    WaitForLoader();
    EXPECT_NE(catalog::CurrentCatalog().doc->bytes.find("other-b.bin"), std::string::npos)
        << "not loaded again";
    for (const wchar_t* f : {L"read-a.bin", L"read-b.bin"}) Remove(Target(f));
}

}  // namespace
}  // namespace download
