/*
 * Tests how partial downloads are recorded and judged. This covers the text record kept beside a
 * partial file and its parser, comparison of server facts, and matching a local file to the server
 * by length and time. It also covers ChoosePartial's choice to continue, restart or accept a
 * finished file, and ReadControlFile's count of held bytes. The builders place every time relative
 * to the fixed clock kNow, so the age rules give the same result on every run. The local
 * ControlFile struct serializes a big-endian control file to feed the reader.
 */
#include "download/transfer_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace download {
namespace {

// The fixed current time handed to ChoosePartial; every age in the cases is measured from it.
const int64_t kNow = 1800000000;
const int64_t kDay = 24 * 3600;
// 50 shifted left by 20 bits, that is 50 MiB.
const uint64_t kBig = 50u << 20;  // well over the 4096 KiB a partial file needs to be kept

ServerFacts Facts(uint64_t length, const char* etag, int64_t modified) {
    return {length, etag, modified};
}

// The file is marked as written one minute before kNow, well inside any age limit. Without a
// record argument it carries an empty one.
PartialFile Partial(uint64_t bytes, bool control, bool recorded, PartialRecord record = {}) {
    PartialFile p;
    p.exists = true;
    p.bytes = bytes;
    p.written = kNow - 60;
    p.controlFile = control;
    p.recorded = recorded;
    p.record = record;
    return p;
}

// Saved one minute before kNow; complete marks a transfer the downloader reported as finished.
PartialRecord Record(const std::string& source, ServerFacts facts, bool complete = false) {
    PartialRecord r;
    r.source = source;
    r.facts = facts;
    r.saved = kNow - 60;
    r.complete = complete;
    return r;
}

TEST(PartialRecord, ReadsBackWhatItWrote) {
    PartialRecord r = Record(SourceOf(L"http://h/x.iso"), Facts(kBig, "\"5f-3e8\"", 1700000000), true);
    PartialRecord back;
    ASSERT_TRUE(ParsePartialRecord(FormatPartialRecord(r), back));
    EXPECT_EQ(back.source, r.source);
    EXPECT_EQ(back.facts.length, kBig);
    EXPECT_EQ(back.facts.etag, "\"5f-3e8\"");
    EXPECT_EQ(back.facts.modified, 1700000000);
    EXPECT_EQ(back.saved, r.saved);
    EXPECT_TRUE(back.complete);
    // Blanks and a line break around an address do not change its source, while a different
    // address does.
    EXPECT_EQ(SourceOf(L" http://h/x.iso\r\n"), r.source);  // the address as it is handed over
    EXPECT_NE(SourceOf(L"http://h/y.iso"), r.source);

    // A validator that would not stay one line of ASCII is not kept.
    r.facts.etag = "bad\nline";
    ASSERT_TRUE(ParsePartialRecord(FormatPartialRecord(r), back));
    EXPECT_EQ(back.facts.etag, "");
    // Each input is refused: empty, no key, an empty source, a missing saved time, a non-numeric
    // time, a complete flag of 2, and a negative length.
    for (const char* broken : {"", "garbage", "source=\nsaved=1\n", "source=ab\n", "source=ab\nsaved=x\n",
                               "source=ab\nsaved=1\ncomplete=2\n", "source=ab\nsaved=1\nlength=-5\n"})
        EXPECT_FALSE(ParsePartialRecord(broken, back)) << broken;
}

TEST(PartialRecord, TheServersFileIsTheSameUntilALengthOrValidatorDiffers) {
    // A zero length, empty etag or zero time on either side counts as unstated and never differs.
    // Any stated value that disagrees makes it another file.
    ServerFacts then = Facts(kBig, "\"a\"", 1000);
    EXPECT_TRUE(SameFile(then, then));
    EXPECT_TRUE(SameFile(then, Facts(0, "", 0)));     // nothing said now: nothing differs
    EXPECT_TRUE(SameFile(Facts(kBig, "", 0), then));  // nothing said then
    EXPECT_FALSE(SameFile(then, Facts(kBig + 1, "\"a\"", 1000)));
    EXPECT_FALSE(SameFile(then, Facts(kBig, "\"b\"", 1000)));
    EXPECT_FALSE(SameFile(then, Facts(kBig, "\"a\"", 1001)));
}

TEST(PartialRecord, AFileInTheFolderMatchesTheServerByLengthAndTime) {
    ServerFacts now = Facts(kBig, "\"a\"", 1700000000);
    // The time may differ by up to 2 seconds either way, so ...002 and ...998 match and ...003
    // does not. The length must be exact, and a server that states no length or time never
    // matches.
    EXPECT_TRUE(MatchesServer(kBig, 1700000000, now));
    EXPECT_TRUE(MatchesServer(kBig, 1700000002, now));  // FAT keeps times to 2 s
    EXPECT_TRUE(MatchesServer(kBig, 1699999998, now));
    EXPECT_FALSE(MatchesServer(kBig, 1700000003, now));
    EXPECT_FALSE(MatchesServer(kBig - 1, 1700000000, now));
    EXPECT_FALSE(MatchesServer(kBig, 1700000000, Facts(0, "\"a\"", 1700000000)));  // length not said
    EXPECT_FALSE(MatchesServer(kBig, 0, Facts(kBig, "\"a\"", 0)));                 // time not said
}

TEST(PartialRecord, WhatBecomesOfAPartialFile) {
    // a and b are the sources of two addresses. changed differs from facts only in its etag.
    // otherHost has another etag and time but the same length, and longer differs in length as
    // well.
    std::string a = SourceOf(L"http://a/x"), b = SourceOf(L"http://b/x");
    ServerFacts facts = Facts(kBig, "\"e\"", 1000);
    ServerFacts changed = Facts(kBig, "\"f\"", 1000);
    ServerFacts otherHost = Facts(kBig, "\"x\"", 2000);
    ServerFacts longer = Facts(kBig + 1, "\"x\"", 2000);
    PartialFile old = Partial(kBig / 2, true, true, Record(a, facts));
    // Both the file and its record are eight days old. recentRecord keeps that old write time but
    // has a record saved a day ago, and it is still continued, so the age test does not rest on
    // the write time alone.
    old.written = kNow - 8 * kDay;
    old.record.saved = kNow - 8 * kDay;
    PartialFile recentRecord = old;
    recentRecord.record.saved = kNow - kDay;  // the record of a later try that fetched nothing
    // Default-constructed, so exists is false and there is nothing to continue.
    PartialFile none;
    using C = PartialChoice;
    // A case holds the partial file found, the server's facts (null when it stated none), the
    // source now used, and whether a digest will check the bytes (anySource). The table shows
    // Continue needs a control file, a record and more than 4096 KiB, and another source is
    // continued only with the same facts or, under anySource, the same length. A completed record
    // with no control file gives Finished only while the bytes equal its length and the facts are
    // unchanged.
    struct Case {
        const char* what;
        PartialFile partial;
        const ServerFacts* now;
        std::string source;
        bool anySource;
        C choice;
    } cases[] = {
        {"nothing there", none, &facts, a, false, C::StartAfresh},
        {"the same file", Partial(kBig / 2, true, true, Record(a, facts)), &facts, a, false, C::Continue},
        {"server silent", Partial(kBig / 2, true, true, Record(a, facts)), nullptr, a, false, C::Continue},
        // Bytes the program cannot say where they came from (planted, say) are never continued.
        {"no record", Partial(kBig / 2, true, false), &facts, a, false, C::StartAfresh},
        {"no control file", Partial(kBig / 2, false, true, Record(a, facts)), &facts, a, false,
         C::StartAfresh},
        {"4096 KiB", Partial(4096 * 1024, true, true, Record(a, facts)), &facts, a, false, C::StartAfresh},
        {"the file changed", Partial(kBig / 2, true, true, Record(a, facts)), &changed, a, false,
         C::StartAfresh},
        {"a week old", old, &facts, a, false, C::StartAfresh},
        {"tried again lately", recentRecord, &facts, a, false, C::Continue},
        {"another address", Partial(kBig / 2, true, true, Record(a, facts)), &otherHost, b, false,
         C::StartAfresh},
        {"another address, silent", Partial(kBig / 2, true, true, Record(a, facts)), nullptr, b, false,
         C::StartAfresh},
        {"another address, same file", Partial(kBig / 2, true, true, Record(a, facts)), &facts, b, false,
         C::Continue},
        {"another server, digest", Partial(kBig / 2, true, true, Record(a, facts)), &otherHost, b, true,
         C::Continue},
        {"another server, digest, another length", Partial(kBig / 2, true, true, Record(a, facts)), &longer,
         b, true, C::StartAfresh},
        {"the same server, digest, changed", Partial(kBig / 2, true, true, Record(a, facts)), &changed, a,
         true, C::StartAfresh},
        {"transfer completed", Partial(kBig, false, true, Record(a, facts, true)), &facts, a, false,
         C::Finished},
        {"completed, silent", Partial(kBig, false, true, Record(a, facts, true)), nullptr, a, false,
         C::Finished},
        {"completed, then changed", Partial(kBig, false, true, Record(a, facts, true)), &changed, a, false,
         C::StartAfresh},
        {"completed, cut short since", Partial(kBig - 1, false, true, Record(a, facts, true)), &facts, a,
         false, C::StartAfresh},
    };
    // The enum is compared as int so that a mismatch can be printed.
    for (const Case& c : cases)
        EXPECT_EQ(int(ChoosePartial(c.partial, c.now, c.source, c.anySource, kNow)), int(c.choice)) << c.what;
}

// A control file as the downloader writes it (version 1, big-endian), of a web download.
struct ControlFile {
    // A version below 1 is refused by the reader.
    uint16_t version = 1;
    // Bytes writes this many 'h' bytes as the hash; the reader refuses any nonzero count.
    uint32_t hashLength = 0;
    uint32_t pieceLength = 1 << 20;
    uint64_t total = 0;
    std::string bits;  // one byte per 8 pieces, the first piece in the high bit
    // A piece still being fetched: its index, its length in bytes, and one bit for each of its
    // blocks.
    struct InFlight {
        uint32_t index, length;
        std::string blocks;
    };
    std::vector<InFlight> inFlight;

    // Writes the version (2 bytes), a zero extension (4), the hash length and hash, and the piece
    // length (4). Then come the total (8), zero uploaded bytes (8), the bitfield's length and
    // bytes, and the in-flight count. Each in-flight entry adds its index, length, block-bitfield
    // length and bytes. Every number is written with its most significant byte first.
    std::string Bytes() const {
        std::string b;
        // Appends the low size bytes of v from the highest down, so put(1, 2) gives 0x00 0x01.
        auto put = [&b](uint64_t v, int size) {
            for (int i = size - 1; i >= 0; --i) b += char((v >> (8 * i)) & 0xFF);
        };
        put(version, 2);
        put(0, 4);  // extension
        put(hashLength, 4);
        b += std::string(hashLength, 'h');
        put(pieceLength, 4);
        put(total, 8);
        put(0, 8);  // uploaded
        put(bits.size(), 4);
        b += bits;
        put(inFlight.size(), 4);
        for (const InFlight& f : inFlight) {
            put(f.index, 4);
            put(f.length, 4);
            put(f.blocks.size(), 4);
            b += f.blocks;
        }
        return b;
    }
};

TEST(ControlFile, HeldBytesAreTheFinishedPiecesAndBlocks) {
    const uint64_t mib = 1 << 20, kib = 1024;
    // 10 MiB + 100 KiB in 1 MiB pieces rounds up to 11 pieces, which needs a 2-byte bitfield; 0xF0
    // sets the top four bits.
    ControlFile first;  // 10 MiB + 100 KiB: 11 pieces, the last one short
    first.total = 10 * mib + 100 * kib;
    first.bits = std::string("\xF0\x00", 2);  // pieces 0-3
    ControlFile last = first;
    // 0x20 is the third bit from the top of the second byte, so it marks piece 8 + 2 = 10. Only
    // that piece's 100 KiB are held.
    last.bits = std::string("\x00\x20", 2);  // piece 10 alone, the short one
    ControlFile underWay = first;
    // 0xFF then 0x01 sets 8 + 1 = 9 block bits out of 64. The expected 9 * 16 KiB shows each block
    // of a 1 MiB piece counts as 16 KiB.
    underWay.inFlight = {{4, uint32_t(mib), std::string("\xFF\x01", 2) + std::string(6, '\0')}};  // 9 blocks
    ControlFile full = first;
    // 0xFF and the top three bits of 0xE0 mark pieces 0 to 10, all 11, so the held bytes equal the
    // total.
    full.bits = std::string("\xFF\xE0", 2);
    struct Case {
        const char* what;
        ControlFile file;
        uint64_t held;
    } cases[] = {
        {"pieces at the start", first, 4 * mib},
        {"the short last piece", last, 100 * kib},
        {"blocks of a piece under way", underWay, 4 * mib + 9 * 16 * kib},
        {"every piece", full, 10 * mib + 100 * kib},
    };
    for (const Case& c : cases) {
        uint64_t held = 0, total = 0;
        ASSERT_TRUE(ReadControlFile(c.file.Bytes(), held, total)) << c.what;
        EXPECT_EQ(held, c.held) << c.what;
        // Every case is a copy of first, so the total read back is always first.total.
        EXPECT_EQ(total, first.total) << c.what;
    }
}

TEST(ControlFile, WhatIsNoControlFileOfAWebDownloadIsRefused) {
    ControlFile good;
    // 3 MiB in 1 MiB pieces makes 3 pieces, so the bitfield is 1 byte; 0x80 marks piece 0.
    good.total = 3u << 20;
    good.bits = "\x80";
    ControlFile oldVersion = good, torrent = good, wrongBits = good, noPieces = good, strayBlock = good;
    oldVersion.version = 0;
    torrent.hashLength = 20;
    wrongBits.bits = std::string("\x80\x00", 2);  // two bytes for three pieces
    noPieces.pieceLength = 0;
    // Index 7 lies beyond the 3 pieces the total allows.
    strayBlock.inFlight = {{7, 1u << 20, "\xFF"}};  // a piece the file does not have
    std::string whole = good.Bytes();
    uint64_t held = 0, total = 0;
    ASSERT_TRUE(ReadControlFile(whole, held, total));
    // The cases also include the good bytes cut short by one byte, and empty input.
    for (const std::string& bytes : {oldVersion.Bytes(), torrent.Bytes(), wrongBits.Bytes(), noPieces.Bytes(),
                                     strayBlock.Bytes(), whole.substr(0, whole.size() - 1), std::string()})
        EXPECT_FALSE(ReadControlFile(bytes, held, total)) << bytes.size();
}

}  // namespace
}  // namespace download
