#include "download/downloader_output.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace download {
namespace {

// A captured readout as the edit box would hold it, cut right after `upTo`
// (plus `more` characters of what follows): a chunk as the pipe may deliver it.
std::wstring Capture(const wchar_t* file, const std::wstring& upTo, size_t more = 0) {
    std::string bytes = test::ReadFileBytes(test::FixturePath(std::wstring(L"aria2\\") + file));
    std::wstring text(bytes.begin(), bytes.end());  // the readouts are ASCII
    size_t at = text.find(upTo);
    if (at == std::wstring::npos) return L"";
    return text.substr(0, at + upTo.size() + more);
}

ProgressReadout Read(const std::wstring& text) {
    ProgressReadout r;
    EXPECT_TRUE(ReadProgress(text, r)) << "nothing read";
    return r;
}

void ExpectDownloadCaptions(const ProgressReadout& r) {
    EXPECT_FALSE(r.verifying);
    EXPECT_EQ(r.progressCaption, L"下载进度:");
    EXPECT_EQ(r.amountCaption, L"已经下载:");
    EXPECT_EQ(r.itemCaption, L"正在下载:");
}

TEST(Readout, DownloadReadoutOfTheRealDownloader) {
    std::wstring upTo = L"[#4fc32d 25MiB/30MiB(86%) CN:1 DL:877KiB ETA:4s]";
    std::wstring chunk = Capture(L"readout-progress.txt", upTo);
    ASSERT_FALSE(chunk.empty());
    ProgressReadout r = Read(chunk);
    EXPECT_EQ(r.total, L"30M");
    EXPECT_EQ(r.done, L"25M");
    EXPECT_EQ(r.speed, L"877KiB/s");
    EXPECT_EQ(r.percent, L"86");
    EXPECT_TRUE(r.moveBar);
    EXPECT_EQ(r.barPercent, 86);
    EXPECT_EQ(r.eta, L"4s");
    ExpectDownloadCaptions(r);

    // Cut inside the next readout (after its CR, blanks and CR): the newest
    // complete readout still shows.
    ProgressReadout cut = Read(Capture(L"readout-progress.txt", upTo, 90));
    EXPECT_EQ(cut.done, L"25M");
    EXPECT_EQ(cut.percent, L"86");
}

// The end of a transfer shows it whole, however little the readouts showed of it.
TEST(Readout, ATransferredFileShowsItsWholeSizeAndAFullBar) {
    struct Case {
        uint64_t bytes;
        const wchar_t* figure;
    } cases[] = {{0, L"0B"},
                 {512, L"512B"},
                 {1023, L"1023B"},
                 {1024, L"1.0K"},
                 {10 * 1024 - 1, L"9.9K"},
                 {40 * 1024 * 1024, L"40M"},
                 {4831838208ull, L"4.5G"}};
    for (const Case& c : cases) {
        ProgressReadout r = TransferredReadout(c.bytes);
        EXPECT_EQ(r.total, c.figure) << c.bytes;
        EXPECT_EQ(r.done, c.figure) << c.bytes;
        EXPECT_EQ(r.percent, L"100");
        EXPECT_TRUE(r.moveBar);
        EXPECT_EQ(r.barPercent, 100);
        ExpectDownloadCaptions(r);
    }
}

// What a partial file holds, as the downloader's own readout would say it: the share
// truncated, the speed and the time left untouched.
TEST(Readout, TheHeldShareOfAPartialFile) {
    ProgressReadout r = HeldReadout(7 * 1024 * 1024 + 1024 * 1024 / 2 - 1, 10 * 1024 * 1024);
    EXPECT_EQ(r.percent, L"74");
    EXPECT_EQ(r.barPercent, 74);
    EXPECT_TRUE(r.moveBar);
    EXPECT_EQ(r.done, L"7.4M");
    EXPECT_EQ(r.total, L"10M");
    EXPECT_TRUE(r.speed.empty());
    EXPECT_TRUE(r.eta.empty());
    ExpectDownloadCaptions(r);
    EXPECT_TRUE(HeldReadout(5, 0).percent.empty()) << "no length, no share";
}

TEST(Readout, ColouredNoticesAfterTheLastReadoutDoNotHideIt) {
    // The whole capture ends with "[ESC[1;32mNOTICEESC[0m] Download complete" and
    // the results table; the last readout ends right after its speed.
    std::wstring all = Capture(L"readout-progress.txt", L"(OK):download completed.");
    ASSERT_FALSE(all.empty());
    ProgressReadout r = Read(all);
    EXPECT_EQ(r.done, L"29M");
    EXPECT_EQ(r.total, L"30M");
    EXPECT_EQ(r.percent, L"98");
    EXPECT_EQ(r.speed, L"915KiB/s");  // "DL:915KiB]": a speed that ends the readout
    ExpectDownloadCaptions(r);
}

TEST(Readout, AllocationShowsRequestingAndKeepsTheBar) {
    ProgressReadout r = Read(Capture(L"readout-filealloc.txt", L"[FileAlloc:#8ca0fb 360MiB/2.0GiB(17%)]"));
    EXPECT_EQ(r.speed, kRequestingState);
    EXPECT_EQ(r.progressCaption, L"请求进度:");
    EXPECT_EQ(r.percent, L"17");
    EXPECT_EQ(r.total, L"2.0G");
    EXPECT_EQ(r.done, L"360M");
    EXPECT_FALSE(r.moveBar);
    EXPECT_FALSE(r.verifying);
}

TEST(Readout, ReadoutFormsAndTheirGaps) {
    ProgressReadout r = Read(L"\r   \r[#a1b2c3 1.2GiB/4.5GiB(26%) CN:16 DL:5.1MiB ETA:10m]");
    EXPECT_EQ(r.total, L"4.5G");
    EXPECT_EQ(r.done, L"1.2G");
    EXPECT_EQ(r.speed, L"5.1MiB/s");
    EXPECT_EQ(r.percent, L"26");
    EXPECT_EQ(r.barPercent, 26);
    ExpectDownloadCaptions(r);

    r = Read(L"[#a1b2c3 4.5GiB/4.5GiB(100%) CN:0 DL:0B] [Checksum:#a1b2c3 1.2GiB/4.5GiB(26%)]");
    EXPECT_TRUE(r.verifying);
    EXPECT_EQ(r.speed, L"完成");
    EXPECT_EQ(r.amountCaption, L"已经校验:");
    EXPECT_EQ(r.progressCaption, L"校验进度:");
    EXPECT_EQ(r.itemCaption, L"正在校验:");
    EXPECT_EQ(r.done, L"1.2G");
    EXPECT_TRUE(r.moveBar);
    EXPECT_EQ(r.barPercent, 26);

    r = Read(L"[#a1b2c3 1.2GiB/4.5GiB(26%) CN:16 DL:512B ETA:10m]");  // a speed in bytes
    EXPECT_EQ(r.speed, L"512B/s");
    EXPECT_EQ(r.done, L"1.2G");
    r = Read(L"[#a1b2c3 1.2GiB/4.5GiB(26%) CN:16 DL:fast ETA:10m]");  // no figure
    EXPECT_EQ(r.speed, L"");
    r = Read(L"[#a1b2c3 512B/4.5GiB(0%) CN:1 DL:0B]");  // amount without "iB/"
    EXPECT_EQ(r.done, L"");
    EXPECT_EQ(r.total, L"4.5G");

    // Only a readout cut short, or only notices: captions only, nothing else.
    for (const wchar_t* text : {L"[#a1b2c3 1.2GiB/4.5Gi", L"\x1b[1;32mNOTICE\x1b[0m] Downloading 1 item(s)",
                                L"12/12 [\x1b[1;32mNOTICE\x1b[0m] Downloading 1 item(s)"}) {
        r = Read(text);
        EXPECT_EQ(r.total + r.done + r.speed + r.percent, L"") << text;
        EXPECT_FALSE(r.moveBar);
        ExpectDownloadCaptions(r);
    }
    ProgressReadout untouched;
    EXPECT_FALSE(ReadProgress(L" \r\n\t", untouched));
    EXPECT_FALSE(ReadProgress(L"", untouched));
}

TEST(Readout, TimeLeftAsTheDownloaderEstimatesIt) {
    struct Case {
        const wchar_t* output;
        const wchar_t* eta;
    } cases[] = {
        {L"[#a1b2c3 1.2GiB/4.5GiB(26%) CN:16 DL:5.1MiB ETA:1h2m3s]", L"1h2m3s"},
        {L"[#a1b2c3 1.2GiB/4.5GiB(26%) CN:16 DL:5.1MiB]", L"--"},  // not known yet
        {L"[#a1b2c3 4.5GiB/4.5GiB(100%) CN:0 DL:0B ETA:0s] [Checksum:#a1b2c3 3.6GiB/4.5GiB(80%)]", L""},
        {L"[FileAlloc:#a1b2c3 1.0GiB/4.5GiB(22%)]", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.output).eta, c.eta) << c.output;
}

// A server that stops sending: the downloader's speed falls to "0B" and it gives no
// estimate; the page says so instead of keeping the last figures.
TEST(Readout, AStallReadsAsNothingMoving) {
    ProgressReadout r =
        Read(L"[#1feb91 64KiB/97KiB(65%) CN:1 DL:4.8KiB ETA:6s]\r[#1feb91 64KiB/97KiB(65%) CN:1 DL:0B]");
    EXPECT_EQ(r.speed, L"0B/s");
    EXPECT_EQ(r.eta, kNoTimeLeft);
    EXPECT_EQ(r.done, L"64K");
    EXPECT_EQ(r.percent, L"65");
}

TEST(Readout, TextBetweenMarkers) {
    struct Case {
        const wchar_t* source;
        const wchar_t* start;
        const wchar_t* end;
        const wchar_t* between;
    } cases[] = {
        {L"[#a 1GiB/2GiB(50%)]", L"(", L"%)", L"50"},
        {L"DL:5.1MIB ETA", L"dl:", L"ib ", L"5.1M"},     // markers without regard to case
        {L"a/b/c iB", L"/", L"iB", L"b/c "},             // the end is searched after the start
        {L"say \"hi\" now", L"#引号", L"#引号", L"hi"},  // "#引号" stands for a quote
        {L"no start here", L"[", L"]", L""},
        {L"[no end", L"[", L"]", L""},
        {L"]before[", L"[", L"]", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(TextBetween(c.source, c.start, c.end), c.between) << c.source;
}

TEST(Readout, PercentAsANumber) {
    EXPECT_EQ(PercentNumber(L"26"), 26);
    EXPECT_EQ(PercentNumber(L" 7.9"), 7);
    EXPECT_EQ(PercentNumber(L"100"), 100);
    EXPECT_EQ(PercentNumber(L""), 0);
    EXPECT_EQ(PercentNumber(L"x5"), 0);
}

// The downloader's last lines as it writes them for each cause (captured from it).
TEST(RunVerdict, TheCauseFromTheExitStatusAndTheLastErrorLine) {
    struct Case {
        uint32_t exit;
        const char* output;
        Cause cause;
        int status;
    } cases[] = {
        {3,
         "errorCode=3 URI=http://h/x\n  -> [HttpSkipResponseCommand.cc:218] errorCode=3 Resource not found\n",
         Cause::NotFound, 404},
        {22, "errorCode=22 The response status is not successful. status=410\n", Cause::NotFound, 410},
        {22, "errorCode=22 The response status is not successful. status=403\n", Cause::Rejected, 403},
        {22, "errorCode=22 The response status is not successful. status=500\n", Cause::ServerError, 500},
        {29,
         "[HttpSkipResponseCommand.cc:228] errorCode=29 The response status is not successful. status=503\n",
         Cause::ServerError, 503},
        {1,
         "Exception: [AbstractCommand.cc:312] errorCode=1 Network problem has occurred. cause:Connection "
         "refused.\n",
         Cause::Unreachable, 0},
        {19, "errorCode=19 Failed to resolve the hostname nonexistent.invalid, cause: Unknown error\n",
         Cause::Unreachable, 0},
        {1, "Exception: [DownloadCommand.cc:234] errorCode=1 Got EOF from the server.\n",
         Cause::ConnectionLost, 0},
        {6, "errorCode=6 Network problem has occurred. cause:Connection reset by peer\n",
         Cause::ConnectionLost, 0},
        {8, "errorCode=8 Invalid range header. Request: 100000-399999/400000, Response: 0-399999/400000\n",
         Cause::ConnectionLost, 0},
        {2, "Exception: [AbstractCommand.cc:340] errorCode=2 Timeout.\n", Cause::TimedOut, 0},
        // A full disk: the last error is the control file's, the exit status tells.
        {9,
         "errNum=112 errorCode=9 Failed to write into the file S://o.part, cause: Disk full.\n"
         "Exception: [DefaultBtProgressInfoFile.cc:187] errorCode=1 Failed to write into the segment file\n",
         Cause::DiskFull, 0},
        {17, "errorCode=17 Failed to write into the file D:/x.part, cause: Disk full.\n", Cause::DiskFull, 0},
        {17, "errorCode=17 Failed to open the file D:/x.part, cause: Access is denied.\n", Cause::Other, 0},
        {32, "[ERROR] Checksum error detected. file=C:/exp/o.part\n", Cause::Checksum, 0},
        // The downloader's refusals of a server it may not trust, whatever the status says.
        {1,
         "Exception: [AbstractCommand.cc:351] errorCode=1 URI=https://127.0.0.1:8443/x\n"
         "  -> [SocketCore.cc:1018] errorCode=1 SSL/TLS handshake failure: server certificate not trusted "
         "(800b0109)\n",
         Cause::CertificateUntrusted, 0},
        {1, "errorCode=1 SSL/TLS handshake failure: server certificate names another host than 127.0.0.1\n",
         Cause::CertificateNameMismatch, 0},
        {1,
         "[HttpResponse.cc:170] errorCode=1 CUID#7 - Redirect from https to http://127.0.0.1:80/x "
         "refused (downgrade) status=302\n",
         Cause::Downgrade, 0},
        {1, "something else entirely\n", Cause::Other, 0},
        {7, "", Cause::Other, 0},
    };
    for (const Case& c : cases) {
        Failure f = JudgeRun(c.exit, c.output);
        EXPECT_EQ(f.exitCode, 0u) << c.output;
        EXPECT_EQ(int(f.cause), int(c.cause)) << c.output;
        EXPECT_EQ(f.status, c.status) << c.output;
    }
    std::string notFound = test::ReadFileBytes(test::FixturePath(L"aria2\\readout-404.txt"));
    ASSERT_FALSE(notFound.empty());
    EXPECT_EQ(int(JudgeRun(3, notFound).cause), int(Cause::NotFound));
}

// aria2c's own statuses end at 32: beyond them the system speaks, whatever was written
// before (a crash mid-transfer, or a kill from outside).
TEST(RunVerdict, AStatusNotTheDownloadersOwnIsADeath) {
    for (uint32_t code : {33u, 255u, 0xC0000005u, 0xC0000409u, 0xFFFFFFFFu}) {
        Failure f = JudgeRun(code, "[#2089b0 1.0MiB/4.0MiB(25%) CN:1 DL:1.0MiB]\n");
        EXPECT_EQ(int(f.cause), int(Cause::DownloaderDied)) << code;
        EXPECT_EQ(f.exitCode, code);
    }
    EXPECT_EQ(int(JudgeRun(32, "").cause), int(Cause::Checksum));
    EXPECT_FALSE(WorthAnotherRound(Cause::DownloaderDied)) << "the job ends at once";
}

TEST(RunVerdict, SuccessNeedsExitStatusZeroAndTheCompletionLine) {
    std::string success = test::ReadFileBytes(test::FixturePath(L"aria2\\readout-success.txt"));
    ASSERT_FALSE(success.empty());
    EXPECT_EQ(int(JudgeRun(0, success).cause), int(Cause::None));
    EXPECT_EQ(int(JudgeRun(7, success).cause), int(Cause::Other));  // the line, but an unfinished run
    EXPECT_EQ(int(JudgeRun(0, "").cause), int(Cause::Other));       // a clean end that says nothing
}

TEST(RunVerdict, OnlyCausesThatMayPassAreTriedAgain) {
    for (Cause c : {Cause::Unreachable, Cause::ConnectionLost, Cause::ServerError})
        EXPECT_TRUE(WorthAnotherRound(c)) << int(c);
    for (Cause c :
         {Cause::NotFound, Cause::Rejected, Cause::TimedOut, Cause::DiskFull, Cause::Checksum, Cause::Other})
        EXPECT_FALSE(WorthAnotherRound(c)) << int(c);
}

TEST(RunVerdict, SuccessIsTheCompletionTextNearTheEnd) {
    std::string success = test::ReadFileBytes(test::FixturePath(L"aria2\\readout-success.txt"));
    std::string failure = test::ReadFileBytes(test::FixturePath(L"aria2\\readout-404.txt"));
    ASSERT_FALSE(success.empty());
    ASSERT_FALSE(failure.empty());
    EXPECT_TRUE(DownloadCompleted(success));
    EXPECT_FALSE(DownloadCompleted(failure));
    EXPECT_FALSE(DownloadCompleted(""));
    EXPECT_TRUE(DownloadCompleted("(ok):DOWNLOAD COMPLETED."));

    // The text must lie within the last 300 bytes.
    std::string line = "(OK):download completed.";
    EXPECT_TRUE(DownloadCompleted(line + std::string(300 - line.size(), '\n')));
    EXPECT_FALSE(DownloadCompleted(line + std::string(301 - line.size(), '\n')));
    EXPECT_FALSE(DownloadCompleted(line.substr(1) + std::string(10, '\n')));
}

}  // namespace
}  // namespace download
