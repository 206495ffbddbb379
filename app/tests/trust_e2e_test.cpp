// What was checked is what is used: a finished download is held from the check until
// it has been started, goes to Windows' attachment services first, and nothing is
// written where a link or another file's short name would lead elsewhere.
#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include "app/app_events.h"
#include "app/app_state.h"
#include "app/main_window.h"
#include "app/main_window_controls.h"
#include "app/tests/download_window.h"
#include "download/target_paths.h"
#include "sys/file_facts.h"
#include "download/messages.h"
#include "download/transfer_record.h"
#include "download/shell_open.h"
#include "download/target_checks.h"
#include "sys/digest.h"
#include "sys/folder_rights.h"
#include "sys/gbk.h"
#include "sys/held_file.h"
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
    // The window on the items of a catalog the test server signs with the tests' key,
    // checked with that key as a branded copy's record would have it.
    void OpenKeyed(const std::wstring& items) {
        std::wstring text = Catalog(items);
        for (size_t at; (at = text.find(L"{SERVER}")) != std::wstring::npos;) text.replace(at, 8, Server());
        ASSERT_TRUE(test::WriteFileBytes(L"D:\\keyed-window.ini", sys::ToGbk(text)));
        OpenAddress(Server() + L"/signed/run/drive_d/keyed-window.ini");
        std::string key = test::ReadFileBytes(test::FixturePath(L"catalog\\keyed\\test-key.pub"));
        app::State().branding.present = true;
        app::State().branding.catalogKey.assign(key.begin(), key.end());
        app::SetUpLoader();
        app::StartCatalogLoad();
        WaitForLoader();
        CreateDirectoryW(DownloadDirectory().c_str(), nullptr);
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

// Under a key a signed catalog vouches for a file only through its SHA256: an item
// without one, or with MD5 alone, is listed but refused before any request.
TEST_F(TrustTest, AKeyedCatalogsItemsDownloadOnlyWithTheirSha256) {
    std::string bytes = Generated(5000);
    sys::Md5 md5;
    md5.Add(bytes.data(), bytes.size());
    std::string md5Hex = sys::HexOf(md5.Finish());
    for (const wchar_t* f : {L"keyed-sha.exe", L"keyed-none.exe", L"keyed-md5.exe"}) Remove(Target(f));
    OpenKeyed(Item(L"有校验值", Server() + L"/gen/5000/a.exe?tag=keyed-sha", L"keyed-sha.exe",
                   L"SHA256=" + Sha256Of(bytes) + L"\r\n") +
              Item(L"没有校验值", Server() + L"/gen/5000/a.exe?tag=keyed-none", L"keyed-none.exe") +
              Item(L"只有MD5", Server() + L"/gen/5000/a.exe?tag=keyed-md5", L"keyed-md5.exe",
                   L"MD5=" + std::wstring(md5Hex.begin(), md5Hex.end()) + L"\r\n"));
    ASSERT_EQ(app::ListedRowCount(), 3);
    EXPECT_EQ(Download(0), std::vector<std::wstring>{CompletionMessage(L"有校验值")});
    EXPECT_EQ(test::ReadFileBytes(Target(L"keyed-sha.exe")), bytes);
    EXPECT_EQ(Download(1), std::vector<std::wstring>{L"没有校验值 没有校验值，已拒绝下载"});
    EXPECT_EQ(Download(2), std::vector<std::wstring>{L"只有MD5 没有校验值，已拒绝下载"});
    for (const wchar_t* tag : {L"keyed-none", L"keyed-md5"}) {
        EXPECT_EQ(CountedUnder(tag).requests, 0) << tag;
    }
    EXPECT_FALSE(Exists(Target(L"keyed-none.exe")) || Exists(Target(L"keyed-md5.exe")));
    Remove(Target(L"keyed-sha.exe"));
    DeleteFileW(L"D:\\keyed-window.ini");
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
        // A folder between the download folder and the File's own folder.
        {L"lnk\\x\\y.exe", Target(L"lnk"), LinkRefusedReport(L"甲5", Target(L"lnk"))},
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
        EXPECT_FALSE(Exists(Target(L"lnk")));
        EXPECT_TRUE(opened.empty());
    }
}

// A partial file planted as a second name of another file, with a record that says its
// transfer completed: writing to it, or moving it into place, would change that file or
// give the download two names. Only the planted name goes, and the download starts afresh.
TEST_F(TrustTest, APartialFileWithAnotherNameIsNotUsed) {
    std::wstring target = Target(L"hard.bin"), other = Target(L"unrelated.txt");
    std::wstring url = Server() + L"/gen/6000/hard.bin";
    OpenOn(Item(L"甲", url, L"hard.bin"));
    Remove(target);
    const std::string precious(6000, 'P');  // as long as the served file
    ASSERT_TRUE(test::WriteFileBytes(other, precious));
    ASSERT_TRUE(CreateHardLinkW(PartialPath(target).c_str(), other.c_str(), nullptr));
    ASSERT_TRUE(sys::HasOtherNames(other));
    PartialRecord record;
    record.source = SourceOf(url);
    record.facts.length = precious.size();
    record.saved = sys::NowSeconds();
    record.complete = true;
    ASSERT_TRUE(test::WriteFileBytes(RecordPath(PartialPath(target)), FormatPartialRecord(record)));
    EXPECT_EQ(Download(), std::vector<std::wstring>{CompletionMessage(L"甲")});
    EXPECT_EQ(test::ReadFileBytes(other), precious);
    EXPECT_FALSE(sys::HasOtherNames(other));
    EXPECT_TRUE(test::ReadFileBytes(target) == Generated(6000));
    EXPECT_FALSE(sys::HasOtherNames(target));
    // A target with another name is refused before anything is asked of a server.
    Remove(target);
    ASSERT_TRUE(CreateHardLinkW(target.c_str(), other.c_str(), nullptr));
    EXPECT_EQ(Download(), std::vector<std::wstring>{OtherNamesReport(L"甲", target).message});
    EXPECT_EQ(test::ReadFileBytes(other), precious);
    Remove(target);
    Remove(other);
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

// A download folder the user may not write is said as such, with the system's reason,
// before anything is asked of a server: not as a lack of space or a broken connection.
TEST_F(TrustTest, AFolderThatCannotBeWrittenIsSaidSo) {
    std::wstring folder = test::Env(L"KQ_READ_ONLY_FOLDER");
    if (folder.empty()) GTEST_SKIP() << "no read-only folder on this machine (tools/run-tests.sh)";
    OpenOn(Item(L"甲", Server() + L"/gen/5000/closed.exe?tag=closed", L"closed.exe") +
           Item(L"乙", Server() + L"/gen/5000/closed.exe?tag=closed-sub", L"sub\\closed.exe"));
    app::State().downloadDirectory = folder;
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const std::wstring said = L"无法写入下载目录：" + folder + (row == 0 ? L"" : L"\\sub") + L"\r\n";
        std::vector<std::wstring> texts = Download(row);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].substr(0, said.size()), said);
        EXPECT_GT(texts[0].size(), said.size() + 4) << "with the system's reason";
    }
    EXPECT_EQ(CountedUnder(L"closed").requests, 0);
    EXPECT_EQ(CountedUnder(L"closed-sub").requests, 0);
    app::State().downloadDirectory = DownloadDirectory();
}

// A download folder that other accounts may change (made before the user's by someone
// else, say) is not used: downloads go to the user's own beside it, which is said once.
TEST_F(TrustTest, AFolderOthersMayChangeGivesWayToTheUsersOwn) {
    std::wstring open = L"D:\\open-folder";
    CreateDirectoryW(open.c_str(), nullptr);
    EXPLICIT_ACCESS_W everyone = {};
    BuildExplicitAccessWithNameW(&everyone, const_cast<wchar_t*>(L"EVERYONE"), GENERIC_ALL, SET_ACCESS,
                                 SUB_CONTAINERS_AND_OBJECTS_INHERIT);
    PACL acl = nullptr;
    ASSERT_EQ(SetEntriesInAclW(1, &everyone, nullptr, &acl), DWORD(ERROR_SUCCESS));
    DWORD set = SetNamedSecurityInfoW(const_cast<wchar_t*>(open.c_str()), SE_FILE_OBJECT,
                                      DACL_SECURITY_INFORMATION, nullptr, nullptr, acl, nullptr);
    LocalFree(acl);
    if (set != ERROR_SUCCESS || sys::OnlyTrustedMayChange(open)) {
        RemoveDirectoryW(open.c_str());
        GTEST_SKIP() << "this file system keeps no access lists";
    }
    std::wstring own = open + L"-" + sys::CurrentUserName();
    OpenOn(Item(L"甲", Server() + L"/gen/5000/a.exe", L"first.exe") +
           Item(L"乙", Server() + L"/gen/6000/b.exe", L"second.exe"));
    ASSERT_TRUE(sys::OnlyTrustedMayChange(DownloadDirectory())) << "a folder of the user's";
    app::State().downloadDirectory = open;
    std::vector<std::wstring> said = Download(0);
    EXPECT_EQ(said, (std::vector<std::wstring>{FolderReplacedMessage(open, own), CompletionMessage(L"甲")}));
    EXPECT_EQ(Download(1), std::vector<std::wstring>{CompletionMessage(L"乙")});  // said once
    EXPECT_EQ(test::ReadFileBytes(own + L"\\first.exe"), Generated(5000));
    EXPECT_EQ(test::ReadFileBytes(own + L"\\second.exe"), Generated(6000));
    EXPECT_FALSE(Exists(open + L"\\first.exe"));
    EXPECT_TRUE(sys::OnlyTrustedMayChange(own));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].file, own + L"\\second.exe");
    for (const wchar_t* f : {L"\\first.exe", L"\\second.exe"}) DeleteFileW((own + f).c_str());
    RemoveDirectoryW(own.c_str());
    RemoveDirectoryW(open.c_str());
    app::State().downloadDirectory = DownloadDirectory();
}

}  // namespace
}  // namespace download
