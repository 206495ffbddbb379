/*
 * Checks the Chinese texts shown for download outcomes: failure reports with a message and a short
 * cause, the free-space request and its size figure, batch summaries, retry, cancel and completion
 * notices, and system error texts with their inserts filled. DownloadFailureReport either states a
 * cause the downloader named or, for Cause::Other, guesses one from the free space and a checksum
 * flag.
 */
#include "download/messages.h"

#include <gtest/gtest.h>

namespace download {
namespace {

const std::wstring kSpace = L"D:\\空间不足,下载失败,请清理出大于10GB的空间后重试！";
const std::wstring kDamaged = L"Win10 文件损坏,校验失败,请重试！";
const std::wstring kGeneral =
    L"Win10 下载失败,请重试！\r\n可能原因:\r\n1、下载连接失效或不稳定\r\n2、D:\\磁盘空间不足";

// With only Cause::Other known, space is blamed while free space is at most 100 whole MiB, whether
// or not the checksum flag is set. Above that, the flag picks the damaged text over the general
// one. Worked: 101*1024-1 KiB truncates to 100 MiB and still blames space, while 101*1024 KiB is
// 101 MiB and does not. A value of -1 also gets the space text.
TEST(Messages, WhenNothingTellsTheCauseSpaceThenCheckThenLinkAreBlamed) {
    struct Case {
        int64_t freeKiB;
        bool checksum;
        const std::wstring& text;
    } cases[] = {
        {80 * 1024, false, kSpace},    {80 * 1024, true, kSpace},        // space first
        {-1, false, kSpace},           {101 * 1024 - 1, false, kSpace},  // 100 MiB once truncated
        {101 * 1024, false, kGeneral}, {101 * 1024, true, kDamaged},    {int64_t(500) << 20, false, kGeneral},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadFailureReport({Cause::Other}, c.freeKiB, c.checksum, L"Win10", L"D").message,
                  c.text)
            << c.freeKiB << " " << c.checksum;
}

TEST(Messages, ACauseTheDownloaderNamedIsSaidWhateverTheSpace) {
    struct Case {
        Failure failure;
        std::wstring message;  // with little space and with plenty
        std::wstring cause;
    } cases[] = {
        {{Cause::NotFound, 404},
         L"Win10 下载失败：服务器上没有这个文件（404）",
         L"服务器上没有这个文件（404）"},
        {{Cause::NotFound, 410},
         L"Win10 下载失败：服务器上没有这个文件（410）",
         L"服务器上没有这个文件（410）"},
        {{Cause::Rejected, 403},
         L"Win10 下载失败：服务器拒绝了下载请求（403）",
         L"服务器拒绝了下载请求（403）"},
        {{Cause::ServerError, 503}, L"Win10 下载失败：服务器出错或正忙（503）", L"服务器出错或正忙（503）"},
        {{Cause::Unreachable}, L"Win10 下载失败：无法连接到服务器", L"无法连接到服务器"},
        {{Cause::ConnectionLost}, L"Win10 下载失败：与服务器的连接一再中断", L"与服务器的连接一再中断"},
        {{Cause::TimedOut}, L"Win10 下载失败：服务器长时间没有传来数据", L"服务器长时间没有传来数据"},
        {{Cause::DownloaderDied, 0, 0xC0000005u},
         L"Win10 下载失败：下载程序意外退出（0xC0000005）",
         L"下载程序意外退出（0xC0000005）"},
        {{Cause::DownloaderDied, 0, 255},
         L"Win10 下载失败：下载程序意外退出（255）",
         L"下载程序意外退出（255）"},
        {{Cause::CertificateUntrusted}, L"Win10 下载失败：证书不受信任", L"证书不受信任"},
        {{Cause::CertificateNameMismatch}, L"Win10 下载失败：证书与服务器名称不符", L"证书与服务器名称不符"},
        {{Cause::Downgrade},
         L"Win10 下载失败：服务器要求改用不加密的 http 下载,已拒绝",
         L"服务器要求改用不加密的 http 下载,已拒绝"},
        // The design's own texts where they say what happened.
        {{Cause::DiskFull}, kSpace, L"磁盘空间不足"},
        {{Cause::Checksum}, kDamaged, L"文件损坏,校验失败"},
    };
    // Each named cause gives the same text at 80 MiB and at 500 GiB free, so little space never
    // hides it. An HTTP status follows in full-width brackets, and a dead downloader's code shows
    // as 0xC0000005 in hex and as 255 in decimal.
    for (const Case& c : cases)
        for (int64_t freeKiB : {int64_t(80) * 1024, int64_t(500) << 20}) {
            Report r = DownloadFailureReport(c.failure, freeKiB, false, L"Win10", L"D");
            EXPECT_EQ(r.message, c.message) << freeKiB;
            EXPECT_EQ(r.cause, c.cause);
        }
}

TEST(Messages, TheSpaceTextAsksForWhatTheDownloadNeeds) {
    // A need of 0 bytes gets the fixed request for more than 10GB, while a known need is asked for
    // in SizeText's form on the named drive.
    EXPECT_EQ(SpaceMessage(L"D", 0), kSpace);
    EXPECT_EQ(SpaceShortReport(L"E", 20u << 20).message,
              L"E:\\空间不足,下载失败,请清理出大于20MB的空间后重试！");
    struct Case {
        uint64_t bytes;
        const wchar_t* text;
    } cases[] = {
        {1, L"1MB"},
        {(20u << 20) + 1, L"21MB"},  // rounded up: less would not do
        {1023u << 20, L"1023MB"},
        {uint64_t(1) << 30, L"1GB"},
        {(uint64_t(45) << 30) / 10, L"4.5GB"},
        {(uint64_t(5) << 32) + 1, L"20.1GB"},
    };
    // SizeText rounds up, to whole MB below 1 GiB and to tenths of a GB from there, dropping a
    // zero tenth: one byte reads 1MB and 20 GiB plus one byte reads 20.1GB.
    for (const Case& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

TEST(Messages, ABatchSummaryListsEachFailureWithItsCause) {
    // The first figure is the completed count passed in and the second is the number of listed
    // failures, each on its own CRLF line as name, full-width colon and cause.
    EXPECT_EQ(BatchSummaryMessage(1, {{L"甲", L"服务器上没有这个文件（404）"}, {L"乙", L"无法连接到服务器"}}),
              L"完成 1 个，失败 2 个：\r\n甲：服务器上没有这个文件（404）\r\n乙：无法连接到服务器");
}

// A file that came whole and fails the catalog's digest: the catalog and the server
// disagree, which another try cannot mend, so nothing invites one.
TEST(Messages, ADigestMismatchSaysTheCatalogAndTheServerDisagree) {
    std::wstring text = HashMismatchMessage(L"Win10");
    EXPECT_EQ(text.find(L"Win10 "), 0u);
    for (const wchar_t* said : {L"目录", L"校验值", L"服务器上的文件", L"不一致"})
        EXPECT_NE(text.find(said), std::wstring::npos) << said;
    EXPECT_EQ(text.find(L"请重试"), std::wstring::npos);
    EXPECT_EQ(text.find(L"损坏"), std::wstring::npos);
    EXPECT_EQ(MissingFileMessage(L"Win10"), L"Win10 无法下载：目录中此项缺少 File(保存的文件名)");
}

TEST(Messages, TheRetryNoticeNamesWhatTheServerDidAndTheRound) {
    // The cause and status come from the failure, and the two numbers are the current round and
    // the number of rounds.
    EXPECT_EQ(RetryingNotice({Cause::ServerError, 503}, 1, 2),
              L"服务器出错（503），正在重试…（第 1 轮，共 2 轮）");
    EXPECT_EQ(RetryingNotice({Cause::Unreachable}, 2, 2), L"无法连接到服务器，正在重试…（第 2 轮，共 2 轮）");
}

TEST(Messages, ACancelledBatchSaysWhatItDownloadedBefore) {
    // Names follow their count, joined by the Chinese enumeration comma, and an empty list gets
    // its own sentence instead of a count of zero.
    EXPECT_EQ(BatchCancelledMessage({L"甲", L"乙"}), L"已取消下载。此前完成 2 个：甲、乙");
    EXPECT_EQ(BatchCancelledMessage({}), L"已取消下载,此前没有下载完成的软件。");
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
    // Each %1 becomes the file name, also where digits follow as in %12. A lone percent sign
    // stays, an inner CRLF becomes a space and a trailing one is dropped.
    for (const Case& c : cases) EXPECT_EQ(FilledSystemText(c.system, L"setup.exe"), c.said) << c.system;
}

}  // namespace
}  // namespace download
