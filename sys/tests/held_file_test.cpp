#include <windows.h>

#include <gtest/gtest.h>

#include "sys/file_digest.h"
#include "sys/held_file.h"
#include "tests/support/test_support.h"

namespace sys {
namespace {

bool CanOpenForWriting(const std::wstring& path) {
    FileHandle f(CreateFileW(path.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             0, nullptr));
    return bool(f);
}

// What others may do to a held file, by hold; and that its holder can tell it
// from another file put in its place.
TEST(HeldFile, OthersMayReadButNotChangeWhatIsHeld) {
    test::ScratchDir dir;
    std::wstring path = dir / L"setup.exe", moved = dir / L"moved.exe";
    ASSERT_TRUE(test::WriteFileBytes(path, "checked bytes"));

    {
        HeldFile held = HeldFile::Open(path, Hold::NoWritingNorRenaming);
        ASSERT_TRUE(held);
        EXPECT_EQ(test::ReadFileBytes(path), "checked bytes");  // a reader (the start) still can
        EXPECT_FALSE(CanOpenForWriting(path));
        EXPECT_FALSE(DeleteFileW(path.c_str()));
        EXPECT_FALSE(MoveFileExW(path.c_str(), moved.c_str(), 0));
        FileDigests digests;
        ASSERT_TRUE(DigestOpenFile(held.get(), digests));
        ASSERT_TRUE(held.Rewind());
        FileDigests again;
        ASSERT_TRUE(DigestOpenFile(held.get(), again));
        EXPECT_EQ(again.sha256, digests.sha256);
    }

    // Its holder moves it by path; what is at the new path is the very file held.
    HeldFile held = HeldFile::Open(path, Hold::NoWriting);
    ASSERT_TRUE(held);
    EXPECT_FALSE(CanOpenForWriting(path));
    ASSERT_TRUE(MoveFileExW(path.c_str(), moved.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_TRUE(held.SameFileAs(HeldFile::Open(moved, Hold::NoWritingNorRenaming)));

    // Another file of the same name and bytes is not the file held.
    ASSERT_TRUE(test::WriteFileBytes(path, "checked bytes"));
    EXPECT_FALSE(held.SameFileAs(HeldFile::Open(path, Hold::NoWritingNorRenaming)));

    // Nothing is held where nothing is, nor where a writer holds the file.
    EXPECT_FALSE(HeldFile::Open(dir / L"missing.exe", Hold::NoWriting));
    FileHandle writer(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(writer);
    EXPECT_FALSE(HeldFile::Open(path, Hold::NoWriting));
    EXPECT_FALSE(HeldFile::Open(dir.path(), Hold::NoWriting)) << "a folder is no file to hold";
}

TEST(HeldFile, AShortNameOfAnotherFileIsTold) {
    test::ScratchDir dir;
    std::wstring longPath = dir / L"setup-installer-1.2.exe";
    ASSERT_TRUE(test::WriteFileBytes(longPath, "x"));
    wchar_t shortPath[MAX_PATH] = {};
    DWORD n = GetShortPathNameW(longPath.c_str(), shortPath, MAX_PATH);
    ASSERT_GT(n, 0u);
    ASSERT_NE(std::wstring(shortPath), longPath) << "no short name to try";
    EXPECT_TRUE(NamesFileByShortName(shortPath));
    EXPECT_FALSE(NamesFileByShortName(longPath));
    EXPECT_FALSE(NamesFileByShortName(dir / L"SETUP-INSTALLER-1.2.EXE")) << "letter case names the same file";
    EXPECT_FALSE(NamesFileByShortName(dir / L"new~1.exe")) << "nothing there yet";
}

}  // namespace
}  // namespace sys
