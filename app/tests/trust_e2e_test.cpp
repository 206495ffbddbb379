// What was checked is what is used: a finished download is held from the check until
// it has been started, goes to Windows' attachment services first, and nothing is
// written where a link or another file's short name would lead elsewhere.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "app/tests/download_window.h"
#include "download/download_paths.h"
#include "download/messages.h"
#include "download/shell_open.h"
#include "download/windows_checks.h"
#include "tests/support/gui_driver.h"

namespace download {
namespace {

struct Handed {
    std::wstring path, source;
    bool writable = true;  // someone else could have written to the file as it was handed over
};
std::vector<Handed> handed;
sys::AttachmentVerdict verdict = sys::AttachmentVerdict::Saved;

bool OpenForWriting(const std::wstring& path) {
    HANDLE f =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    CloseHandle(f);
    return true;
}

sys::AttachmentVerdict RecordAttachment(const std::wstring& path, const std::wstring& source) {
    handed.push_back({path, source, OpenForWriting(path)});
    return verdict;
}

std::vector<ShellOpen> opened;
bool writableAtStart = true;

ShellOpened RecordStart(const ShellOpen& open) {
    opened.push_back(open);
    writableAtStart = OpenForWriting(open.file);
    return {};
}

std::wstring linkAt;
bool LinkThere(const std::wstring& path) {
    return path == linkAt;
}

class TrustTest : public DownloadWindowTest {
protected:
    void SetUp() override {
        handed.clear();
        opened.clear();
        verdict = sys::AttachmentVerdict::Saved;
        writableAtStart = true;
        linkAt.clear();
        attachment_ = SetAttachmentStep(RecordAttachment);
        shell_ = SetShellOpener(RecordStart);
        probe_ = SetLinkProbe(LinkThere);
    }
    void TearDown() override {
        SetAttachmentStep(attachment_);
        SetShellOpener(shell_);
        SetLinkProbe(probe_);
        Form().SetChecked(app::kRunAfterDownloadCheckBox, false);
        DownloadWindowTest::TearDown();
    }
    // The window on the items, downloaded with "下载后运行软件" ticked.
    void OpenOn(const std::wstring& items) {
        Open(Catalog(items));
        Form().SetChecked(app::kRunAfterDownloadCheckBox, true);
    }
    // Downloads the row's item; answers the boxes it showed.
    std::vector<std::wstring> Download(int row = 0) {
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(row);
        return ok.Texts();
    }

    AttachmentStep attachment_ = nullptr;
    ShellOpener shell_ = nullptr;
    LinkProbe probe_ = nullptr;
};

// The finished file goes to Windows with the address it came from, held so that nobody
// writes to it, and stays held until it has been started; a file already there that the
// catalog vouches for goes the same way.
TEST_F(TrustTest, TheCheckedFileIsHandedToWindowsAndStartedAsItWasChecked) {
    std::wstring target = Target(L"held.bin");
    Remove(target);
    std::wstring url = Server() + L"/gen/200000/held.bin";
    OpenOn(Item(L"甲", url, L"held.bin", L"SHA256=" + Sha256Of(Generated(200000)) + L"\r\n"));
    for (int round = 0; round < 2; ++round) {  // fetched, then already there
        SCOPED_TRACE(round);
        handed.clear();
        opened.clear();
        EXPECT_EQ(Download(), std::vector<std::wstring>{CompletionMessage(L"甲")});
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_EQ(handed[0].path, target);
        EXPECT_EQ(handed[0].source, url);
        EXPECT_FALSE(handed[0].writable) << "the file was open to others' writing when handed over";
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].file, target);
        EXPECT_FALSE(writableAtStart) << "the file was open to others' writing when started";
        EXPECT_TRUE(OpenForWriting(target)) << "the file is still held after its start";
    }
}

// A file that Windows blocks is said so and never started.
TEST_F(TrustTest, AFileWindowsBlocksIsNotStarted) {
    verdict = sys::AttachmentVerdict::Blocked;
    std::wstring target = Target(L"blocked.exe");
    Remove(target);
    OpenOn(Item(L"甲", Server() + L"/gen/5000/blocked.exe", L"blocked.exe"));
    EXPECT_EQ(Download(), std::vector<std::wstring>{BlockedReport(L"甲", target).message});
    EXPECT_EQ(handed.size(), 1u);
    EXPECT_TRUE(opened.empty());
}

// A link where the download would go, and a File naming another file by its short name,
// are refused before anything is written or asked of a server.
TEST_F(TrustTest, LinksAndShortNamesOfOtherFilesAreRefused) {
    std::wstring existing = Target(L"setup-installer-1.2.exe");
    CreateDirectoryW(DownloadDirectory().c_str(), nullptr);
    ASSERT_TRUE(test::WriteFileBytes(existing, "the user's own file"));
    wchar_t shortPath[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(existing.c_str(), shortPath, MAX_PATH), 0u);
    std::wstring shortName = FileNameOfPath(shortPath, true);
    ASSERT_NE(shortName, L"setup-installer-1.2.exe");

    struct Case {
        std::wstring file, link;
        Report report;
    } cases[] = {
        {shortName, L"", ShortNameReport(L"甲0", shortName)},
        {L"linked.exe", DownloadDirectory(), LinkRefusedReport(L"甲1", DownloadDirectory())},
        {L"sub\\linked.exe", Target(L"sub"), LinkRefusedReport(L"甲2", Target(L"sub"))},
        {L"linked.exe", Target(L"linked.exe"), LinkRefusedReport(L"甲3", Target(L"linked.exe"))},
        {L"linked.exe", PartialPath(Target(L"linked.exe")),
         LinkRefusedReport(L"甲4", PartialPath(Target(L"linked.exe")))},
    };
    std::wstring items;
    for (int i = 0; i < int(std::size(cases)); ++i)
        items += Item(L"甲" + std::to_wstring(i),
                      Server() + L"/gen/5000/x.exe?tag=refused-" + std::to_wstring(i), cases[i].file);
    OpenOn(items);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        linkAt = cases[i].link;
        EXPECT_EQ(Download(i), std::vector<std::wstring>{cases[i].report.message});
        EXPECT_EQ(CountedUnder(L"refused-" + std::to_wstring(i)).requests, 0);
        EXPECT_EQ(test::ReadFileBytes(existing), "the user's own file");
        EXPECT_FALSE(Exists(Target(L"linked.exe")) || Exists(PartialPath(Target(L"linked.exe"))));
        EXPECT_TRUE(opened.empty());
    }
}

// Puts another file in the place of the partial file while it is being checked, as
// someone who may rename it (not write to it) could.
void CALLBACK ExchangeWhileChecking(HWND, UINT, UINT_PTR timer, DWORD) {
    if (app::State().mainForm.GetText(app::kSpeedLabel) != kVerifyingText) return;
    KillTimer(nullptr, timer);
    std::wstring partial = PartialPath(DownloadWindowTest::Target(L"exchanged.bin"));
    if (MoveFileExW(partial.c_str(), (partial + L".away").c_str(), MOVEFILE_REPLACE_EXISTING))
        test::WriteFileBytes(partial, "not the file that was checked");
}

// A file exchanged for the checked one before the move is not taken for the download:
// it is not left at the target and nothing is started.
TEST_F(TrustTest, AFileExchangedAfterTheCheckIsNotUsed) {
    std::wstring target = Target(L"exchanged.bin");
    Remove(target);
    DeleteFileW((PartialPath(target) + L".away").c_str());
    const size_t size = 48u << 20;  // long enough a check to step in
    UINT_PTR timer = SetTimer(nullptr, 0, 20, ExchangeWhileChecking);
    OpenOn(Item(L"甲", Server() + L"/gen/" + std::to_wstring(size) + L"/exchanged.bin", L"exchanged.bin",
                L"SHA256=" + Sha256Of(Generated(size)) + L"\r\n"));
    std::vector<std::wstring> said = Download();
    KillTimer(nullptr, timer);
    ASSERT_TRUE(Exists(PartialPath(target) + L".away")) << "the check ended before the exchange";
    EXPECT_EQ(said, std::vector<std::wstring>{ReplacedReport(L"甲", target).message});
    EXPECT_FALSE(Exists(target));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(handed.empty());
    DeleteFileW((PartialPath(target) + L".away").c_str());
}

}  // namespace
}  // namespace download
