#include "download/messages.h"

#include <gtest/gtest.h>

namespace download {
namespace {

TEST(Messages, FailureIsBlamedOnSpaceThenCheckThenLink) {
    const std::wstring space = L"D:\\空间不足,下载失败,请清理出大于10GB的空间后重试！";
    const std::wstring damaged = L"Win10 文件损坏,校验失败,请重试！";
    const std::wstring general =
        L"Win10 下载失败,请重试！\r\n可能原因:\r\n1、下载连接失效或不稳定\r\n2、D:\\磁盘空间不足";
    struct Case {
        int64_t freeKiB;
        bool checksum;
        const std::wstring& text;
    } cases[] = {
        {80 * 1024, false, space},    {80 * 1024, true, space},        // space first, whatever happened
        {-1, false, space},           {101 * 1024 - 1, false, space},  // 100 MiB once truncated
        {101 * 1024, false, general}, {101 * 1024, true, damaged},    {int64_t(500) << 20, false, general},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FailureMessage(c.freeKiB, c.checksum, L"Win10", L"D"), c.text)
            << c.freeKiB << " " << c.checksum;
}

TEST(Messages, CompletionNamesTheItemInTheSingleFlowOnly) {
    EXPECT_EQ(CompletionMessage(L"Win10"), L"Win10 下载完成！");
    EXPECT_EQ(CompletionMessage(L""), L"下载完成！");
}

// A reason never shows an insert of the system's: "%1" names the file.
TEST(Messages, SystemReasonsNameTheFile) {
    struct Case {
        const wchar_t* system;
        const wchar_t* said;
    } cases[] = {
        {L"%1 的 EXE 格式无效。\r\n", L"setup.exe 的 EXE 格式无效。"},
        {L"%1 is not a valid Win32 application.\r\n", L"setup.exe is not a valid Win32 application."},
        {L"Cannot run %1 or %12 now.", L"Cannot run setup.exe or setup.exe now."},
        {L"100% done, line\r\nbreak", L"100% done, line break"},
        {L"The operation was canceled by the user.", L"The operation was canceled by the user."},
    };
    for (const Case& c : cases) EXPECT_EQ(FilledSystemText(c.system, L"setup.exe"), c.said) << c.system;
}

}  // namespace
}  // namespace download
