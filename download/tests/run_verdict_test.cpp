/*
 * Checks how JudgeRun turns the downloader's exit status and captured output into a Failure, and
 * which causes WorthAnotherRound lets a job retry. Statuses up to 32 are aria2c's own and are read
 * together with the last error line, giving a cause and, for HTTP answers, the status. Anything
 * above 32 is a death, with the raw code kept. Success needs both status 0 and the completion line
 * in the output.
 */
#include "download/run_verdict.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace download {
namespace {

// The downloader's last lines as it writes them for each cause (captured from it).
TEST(RunVerdict, TheCauseFromTheExitStatusAndTheLastErrorLine) {
    // Each row pairs a status with its captured text. errorCode=3 alone means 404, status=410 also
    // counts as not found, 403 is a refusal and 5xx is a server error. Exit 9 is a full disk even
    // though its last line reports errorCode=1, and exit 17 is a full disk only when the line says
    // Disk full.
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
        {1, "something else entirely\n", Cause::Other, 0},
        {7, "", Cause::Other, 0},
    };
    for (const Case& c : cases) {
        Failure f = JudgeRun(c.exit, c.output);
        // For the downloader's own statuses exitCode stays 0, because the code is kept only for a
        // death.
        EXPECT_EQ(f.exitCode, 0u) << c.output;
        EXPECT_EQ(int(f.cause), int(c.cause)) << c.output;
        EXPECT_EQ(f.status, c.status) << c.output;
    }
    std::string notFound = test::ReadFileBytes(test::FixturePath(L"aria2\\readout-404.txt"));
    ASSERT_FALSE(notFound.empty());
    // A whole captured run that ends in a 404 must be judged the same as the one-line row.
    EXPECT_EQ(int(JudgeRun(3, notFound).cause), int(Cause::NotFound));
}

// aria2c's own statuses end at 32: beyond them the system speaks, whatever was written
// before (a crash mid-transfer, or a kill from outside).
TEST(RunVerdict, AStatusNotTheDownloadersOwnIsADeath) {
    // Codes above 32, here 33 up to 0xFFFFFFFF, are a death even though the output shows a
    // transfer under way.
    for (uint32_t code : {33u, 255u, 0xC0000005u, 0xC0000409u, 0xFFFFFFFFu}) {
        Failure f = JudgeRun(code, "[#2089b0 1.0MiB/4.0MiB(25%) CN:1 DL:1.0MiB]\n");
        EXPECT_EQ(int(f.cause), int(Cause::DownloaderDied)) << code;
        EXPECT_EQ(f.exitCode, code);
    }
    // 32 is still aria2c's own status, and on its own it names a checksum failure with no output
    // needed.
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
    // Only trouble that may pass on the way is retried; a timeout, like a refusal or a full disk,
    // ends the job.
    for (Cause c : {Cause::Unreachable, Cause::ConnectionLost, Cause::ServerError})
        EXPECT_TRUE(WorthAnotherRound(c)) << int(c);
    for (Cause c :
         {Cause::NotFound, Cause::Rejected, Cause::TimedOut, Cause::DiskFull, Cause::Checksum, Cause::Other})
        EXPECT_FALSE(WorthAnotherRound(c)) << int(c);
}

}  // namespace
}  // namespace download
