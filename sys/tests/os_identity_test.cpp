#include "sys/os_identity.h"

#include <windows.h>

#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "sys/gbk.h"
#include "sys/text.h"
#include "sys/registry.h"
#include "sys/url_choice.h"
#include "tests/support/test_support.h"

namespace {

using Catalog = std::map<std::wstring, std::wstring>;

// Reads from an item's keys and remembers which keys were asked for.
struct ItemReader {
    Catalog keys;
    std::vector<std::wstring> asked;
    sys::UrlReader reader() {
        return [this](const std::wstring& key) {
            asked.push_back(key);
            auto it = keys.find(key);
            return it == keys.end() ? std::wstring() : it->second;
        };
    }
};

TEST(UrlChoice, KeyFollowsBitnessThenVersion) {
    struct Case {
        bool is64;
        const wchar_t* version;
        const wchar_t* key;
    } cases[] = {
        {true, L"5.1.2600.5512", L"x64SoftUrl"},
        {true, L"", L"x64SoftUrl"},
        {true, L"10.0.19041.1", L"x64SoftUrl"},
        {false, L"10.0.19041.1", L"x86SoftUrl"},
        {false, L"11.0.1", L"x86SoftUrl"},
        {false, L"6.1.7601.17514", L"x86SoftUrl"},
        {false, L"6.2.9200", L"x86SoftUrl"},
        {false, L"6.3.9600", L"x86SoftUrl"},
        {false, L"6.4", L"x86SoftUrl"},
        {false, L"6.0.6002.18005", L"NT5SoftUrl"},
        {false, L"5.1.2600.5512", L"NT5SoftUrl"},
        {false, L"", L"NT5SoftUrl"},
        {false, L"6.", L"NT5SoftUrl"},
        {false, L"1.0", L"NT5SoftUrl"},
        {false, L"6.10", L"x86SoftUrl"},  // only the first three characters count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sys::ToGbk(c.version) + (c.is64 ? " 64-bit" : " 32-bit"));
        EXPECT_STREQ(sys::UrlKeyFor(c.is64, c.version), c.key);
    }
}

TEST(UrlChoice, BlankValueFallsBackToSoftUrlAndNothingIsTrimmed) {
    struct Case {
        Catalog keys;
        std::wstring expected;
        size_t reads;
    } cases[] = {
        {{{L"x64SoftUrl", L" http://a/x64.iso "}, {L"SoftUrl", L"http://a/any"}}, L" http://a/x64.iso ", 1},
        {{{L"x64SoftUrl", L" \t\r\n"}, {L"SoftUrl", L" http://a/any"}}, L" http://a/any", 2},
        {{{L"SoftUrl", L"http://a/any"}, {L"x86SoftUrl", L"http://a/x86"}}, L"http://a/any", 2},
        {{{L"x64SoftUrl", L"  "}, {L"SoftUrl", L"   "}}, L"   ", 2},
        {{}, L"", 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(sys::ToGbk(c.expected));
        ItemReader item{c.keys, {}};
        EXPECT_EQ(sys::ReadUrlOrFallback(L"x64SoftUrl", item.reader()), c.expected);
        ASSERT_EQ(item.asked.size(), c.reads);
        EXPECT_EQ(item.asked[0], L"x64SoftUrl");
        if (c.reads == 2) {
            EXPECT_EQ(item.asked[1], L"SoftUrl");
        }
    }
}

// The chosen key's backups go with it, whatever other keys hold.
TEST(UrlChoice, BackupsAreTheChosenKeysNumberedOnes) {
    ItemReader item{{{L"x64SoftUrl", L"http://a/x64"},
                     {L"x64SoftUrl_2", L"http://b/x64"},
                     {L"x64SoftUrl_3", L" "},  // blank: left out
                     {L"x64SoftUrl_5", L" http://c/x64 "},
                     {L"x64SoftUrl_9", L"http://d/x64"},
                     {L"x64SoftUrl_10", L"http://e/x64"},  // beyond _9
                     {L"SoftUrl_2", L"http://b/any"}},
                    {}};
    EXPECT_EQ(sys::BackupUrls(L"x64SoftUrl", item.reader()),
              (std::vector<std::wstring>{L"http://b/x64", L" http://c/x64 ", L"http://d/x64"}));
    EXPECT_EQ(sys::BackupUrls(L"SoftUrl", item.reader()), (std::vector<std::wstring>{L"http://b/any"}));
    sys::ChosenUrl chosen = sys::ChooseUrl(L"x86SoftUrl", item.reader());
    EXPECT_EQ(chosen.key, L"SoftUrl");
    EXPECT_EQ(chosen.url, L"");
}

std::wstring SystemFile(const wchar_t* name) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system) + L"\\" + name;
}

// The prefix's bitness decides: x64SoftUrl on 64-bit Windows; on 32-bit Windows the
// command interpreter's version picks x86SoftUrl or NT5SoftUrl (Wine's cmd.exe has no
// version, so a 32-bit prefix counts as older).
TEST(OsIdentity, AddressFollowsTheBitnessOfWindows) {
    EXPECT_EQ(sys::IsWow64System(), test::OnWow64());
    EXPECT_EQ(sys::SystemDriveRoot(), L"C:\\");
    bool nt61 = sys::IsNt61OrLaterVersion(sys::ReadFileVersionText(SystemFile(L"cmd.exe")));
    const wchar_t* key = test::OnWow64() ? L"x64SoftUrl" : nt61 ? L"x86SoftUrl" : L"NT5SoftUrl";

    ItemReader item{
        {{L"x64SoftUrl", L"x64"}, {L"x86SoftUrl", L"x86"}, {L"NT5SoftUrl", L"nt5"}, {L"SoftUrl", L"any"}},
        {}};
    sys::ChosenUrl chosen = sys::ResolveDownloadKey(item.reader());
    EXPECT_EQ(chosen.url, item.keys[key]);
    EXPECT_EQ(chosen.key, key);
    EXPECT_EQ(item.asked, (std::vector<std::wstring>{key}));
    item.keys[key] = L" ";
    chosen = sys::ResolveDownloadKey(item.reader());
    EXPECT_EQ(chosen.url, L"any");
    EXPECT_EQ(chosen.key, L"SoftUrl");
}

TEST(OsIdentity, ReadsTheFileVersionOfASystemFile) {
    // Wine answers any file named cmd.exe with its own, which has no version, so a
    // system library shows the reading instead.
    std::wstring version = sys::ReadFileVersionText(SystemFile(L"kernel32.dll"));
    ASSERT_FALSE(version.empty());
    EXPECT_TRUE(iswdigit(version[0])) << sys::ToGbk(version);
    EXPECT_TRUE(sys::IsNt61OrLaterVersion(version)) << sys::ToGbk(version);
}

TEST(OsIdentity, DriveWithoutReadableCmdCountsAsOlder) {
    EXPECT_FALSE(sys::IsNt61OrLater(L"Z:\\"));
    EXPECT_FALSE(sys::IsNt61OrLater(L""));
}

TEST(OsIdentity, FileVersionSubBlockNamesTheTranslation) {
    EXPECT_EQ(sys::FileVersionSubBlock(0x0409, 0x04B0), L"\\StringFileInfo\\040904B0\\FileVersion");
    EXPECT_EQ(sys::FileVersionSubBlock(0x0804, 0x03A8), L"\\StringFileInfo\\080403A8\\FileVersion");
    EXPECT_EQ(sys::FileVersionSubBlock(0, 0x4E4), L"\\StringFileInfo\\000004E4\\FileVersion");
}

TEST(OsIdentity, UnreadableVersionIsEmpty) {
    EXPECT_EQ(sys::ReadFileVersionText(L"C:\\no\\such\\file.exe"), L"");
    test::ScratchDir dir;
    ASSERT_TRUE(test::WriteFileBytes(dir / L"plain.exe", "MZ but no version"));
    EXPECT_EQ(sys::ReadFileVersionText(dir / L"plain.exe"), L"");
}

// 32-bit Windows has no file-system redirection: nothing to switch off, and the
// switch back at exit leaves everything as it was.
TEST(OsIdentity, NoRedirectionOn32BitWindows) {
    if (test::OnWow64()) GTEST_SKIP() << "64-bit Windows";
    void* previous = nullptr;
    EXPECT_FALSE(sys::DisableFsRedirection(&previous));
    sys::RestoreRedirectionAtExit();
    EXPECT_NE(GetFileAttributesW(SystemFile(L"kernel32.dll").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A file made in the real (64-bit) system folder is seen there only while redirection is off.
class Redirection : public testing::Test {
protected:
    void SetUp() override {
        if (!test::OnWow64()) GTEST_SKIP() << "32-bit Windows redirects nothing";
        wchar_t system[MAX_PATH];
        GetSystemDirectoryW(system, MAX_PATH);
        probe_ = std::wstring(system) + L"\\kq_redirection_probe_" + std::to_wstring(GetCurrentProcessId()) +
                 L".txt";
        void* previous = nullptr;
        ASSERT_TRUE(sys::DisableFsRedirection(&previous));
        HANDLE h = CreateFileW(probe_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
        ASSERT_TRUE(sys::RevertFsRedirection(previous));
        ASSERT_FALSE(ProbeVisible()) << "redirection on again";
    }
    void TearDown() override {
        void* previous = nullptr;
        sys::DisableFsRedirection(&previous);
        DeleteFileW(probe_.c_str());
        sys::RevertFsRedirection(previous);
    }
    bool ProbeVisible() const { return GetFileAttributesW(probe_.c_str()) != INVALID_FILE_ATTRIBUTES; }
    std::wstring probe_;
};

TEST_F(Redirection, DisableShowsTheNativeSystemFolderAndRevertHidesIt) {
    void* previous = nullptr;
    ASSERT_TRUE(sys::DisableFsRedirection(&previous));
    EXPECT_TRUE(ProbeVisible());
    void* inner = nullptr;  // nested, as a registry access inside does
    ASSERT_TRUE(sys::DisableFsRedirection(&inner));
    ASSERT_TRUE(sys::RevertFsRedirection(inner));
    EXPECT_TRUE(ProbeVisible()) << "the inner revert restores the outer state";
    ASSERT_TRUE(sys::RevertFsRedirection(previous));
    EXPECT_FALSE(ProbeVisible());
}

// Sets CurrentVersion and CurrentBuild for one test and puts the originals back.
class WindowsVersionInRegistry : public Redirection {
protected:
    const wchar_t* kKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    // On 32-bit Windows the version is read all the same; there is no redirection.
    void SetUp() override {
        if (test::OnWow64()) Redirection::SetUp();
        version_ = sys::ReadRegistryText(sys::kLocalMachine, std::wstring(kKey) + L"\\CurrentVersion");
        build_ = sys::ReadRegistryText(sys::kLocalMachine, std::wstring(kKey) + L"\\CurrentBuild");
        ASSERT_FALSE(version_.empty());
        ASSERT_FALSE(build_.empty());
    }
    void TearDown() override {
        Set(version_, build_);
        if (test::OnWow64()) Redirection::TearDown();
    }
    void Set(const std::wstring& version, const std::wstring& build) {
        ASSERT_TRUE(sys::WriteRegistryText(sys::kLocalMachine, kKey, L"CurrentVersion", version));
        ASSERT_TRUE(sys::WriteRegistryText(sys::kLocalMachine, kKey, L"CurrentBuild", build));
    }
    std::wstring version_, build_;
};

TEST_F(WindowsVersionInRegistry, Build7600KeepsRedirectionOffAtExit) {
    struct Case {
        const wchar_t* version;
        const wchar_t* build;
        bool is7600;
    } cases[] = {
        {L"6.1", L"7600", true},  {L"6.1", L"7601", false}, {L"6.1 ", L"7600", false},
        {L"6.0", L"7600", false}, {L"6.3", L"9600", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sys::ToGbk(c.version) + " " + sys::ToGbk(c.build));
        Set(c.version, c.build);
        EXPECT_EQ(sys::IsWindows7Build7600(), c.is7600);
        if (!test::OnWow64()) continue;
        void* previous = nullptr;
        ASSERT_TRUE(sys::DisableFsRedirection(&previous));
        sys::RestoreRedirectionAtExit();
        EXPECT_EQ(ProbeVisible(), c.is7600) << "redirection left off only on build 7600";
        sys::RevertFsRedirection(previous);
    }
}

}  // namespace
