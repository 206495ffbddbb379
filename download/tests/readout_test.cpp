#include "download/readout.h"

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
    EXPECT_EQ(r.state, L"877K/S");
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

TEST(Readout, ColouredNoticesAfterTheLastReadoutDoNotHideIt) {
    // The whole capture ends with "[ESC[1;32mNOTICEESC[0m] Download complete" and
    // the results table; the last readout ends right after its speed.
    std::wstring all = Capture(L"readout-progress.txt", L"(OK):download completed.");
    ASSERT_FALSE(all.empty());
    ProgressReadout r = Read(all);
    EXPECT_EQ(r.done, L"29M");
    EXPECT_EQ(r.total, L"30M");
    EXPECT_EQ(r.percent, L"98");
    EXPECT_EQ(r.state, L"915K/S");  // "DL:915KiB]": a speed that ends the readout
    ExpectDownloadCaptions(r);
}

TEST(Readout, AllocationShowsRequestingAndKeepsTheBar) {
    ProgressReadout r = Read(Capture(L"readout-filealloc.txt", L"[FileAlloc:#8ca0fb 360MiB/2.0GiB(17%)]"));
    EXPECT_EQ(r.state, kRequestingState);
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
    EXPECT_EQ(r.state, L"5.1M/S");
    EXPECT_EQ(r.percent, L"26");
    EXPECT_EQ(r.barPercent, 26);
    ExpectDownloadCaptions(r);

    r = Read(L"[#a1b2c3 4.5GiB/4.5GiB(100%) CN:0 DL:0B] [Checksum:#a1b2c3 1.2GiB/4.5GiB(26%)]");
    EXPECT_TRUE(r.verifying);
    EXPECT_EQ(r.state, L"完成");
    EXPECT_EQ(r.amountCaption, L"已经校验:");
    EXPECT_EQ(r.progressCaption, L"校验进度:");
    EXPECT_EQ(r.itemCaption, L"正在校验:");
    EXPECT_EQ(r.done, L"1.2G");
    EXPECT_TRUE(r.moveBar);
    EXPECT_EQ(r.barPercent, 26);

    r = Read(L"[#a1b2c3 1.2GiB/4.5GiB(26%) CN:16 DL:512B ETA:10m]");  // a speed in bytes
    EXPECT_EQ(r.state, L"512B/S");
    EXPECT_EQ(r.done, L"1.2G");
    r = Read(L"[#a1b2c3 1.2GiB/4.5GiB(26%) CN:16 DL:fast ETA:10m]");  // no figure
    EXPECT_EQ(r.state, L"");
    r = Read(L"[#a1b2c3 512B/4.5GiB(0%) CN:1 DL:0B]");  // amount without "iB/"
    EXPECT_EQ(r.done, L"");
    EXPECT_EQ(r.total, L"4.5G");

    // Only a readout cut short, or only notices: captions only, nothing else.
    for (const wchar_t* text : {L"[#a1b2c3 1.2GiB/4.5Gi", L"\x1b[1;32mNOTICE\x1b[0m] Downloading 1 item(s)",
                                L"12/12 [\x1b[1;32mNOTICE\x1b[0m] Downloading 1 item(s)"}) {
        r = Read(text);
        EXPECT_EQ(r.total + r.done + r.state + r.percent, L"") << text;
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
    EXPECT_EQ(r.state, L"0B/S");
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

}  // namespace
}  // namespace download
