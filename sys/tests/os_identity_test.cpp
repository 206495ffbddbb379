#include "sys/os_identity.h"

#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "sys/gbk.h"
#include "sys/text.h"
#include "sys/registry.h"
#include "tests/support/test_support.h"

namespace {

std::wstring SystemFile(const wchar_t* name) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system) + L"\\" + name;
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
