#include <windows.h>

#include <gtest/gtest.h>

#include "sys/ensure_directory.h"
#include "tests/support/test_support.h"

namespace sys {
namespace {

TEST(EnsureDirectory, ListsEveryLevelAfterTheDrive) {
    struct Case {
        const wchar_t* path;
        std::vector<std::wstring> levels;
    } cases[] = {
        {L"D:\\ZEZurarozu", {L"D:\\ZEZurarozu"}},
        {L"E:\\a\\b", {L"E:\\a", L"E:\\a\\b"}},
        {L"E:\\a\\\\b\\", {L"E:\\a", L"E:\\a\\b"}},  // runs of backslashes collapse
        {L"D:", {L"D:\\"}},
        {L"D", {L"D:\\"}},
        {L"Temp\\x", {L"\\Temp", L"\\Temp\\x"}},
        {L"", {L"\\"}},
    };
    for (const Case& c : cases) EXPECT_EQ(DirectoryLevels(c.path), c.levels) << c.path;
}

TEST(EnsureDirectory, CreatesMissingLevelsAndFailsWhereItCannot) {
    test::ScratchDir dir;
    std::wstring deep = dir / L"a\\b\\下载";
    EXPECT_TRUE(EnsureDirectory(deep));
    EXPECT_EQ(GetFileAttributesW(deep.c_str()) & FILE_ATTRIBUTE_DIRECTORY, (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(EnsureDirectory(deep));  // all there already

    // A file in the way of a level cannot become a directory.
    ASSERT_TRUE(test::WriteFileBytes(dir / L"file", "x"));
    EXPECT_FALSE(EnsureDirectory(dir / L"file\\sub"));
}

}  // namespace
}  // namespace sys
