/*
 * Checks Sha256 and Md5 against known digests. Each input is fed whole and in pieces, since Add
 * may be called any number of times before Finish. HexOf of Finish's result must equal the
 * lowercase hex given for each case.
 */
#include "sys/digest.h"

#include <gtest/gtest.h>

#include <string>

namespace sys {
namespace {

std::string Sha256Hex(const std::string& bytes, size_t piece) {
    Sha256 h;
    // Pieces step by piece and the last one is cut short: 80 bytes in pieces of 63 go in as 63 and
    // then 17.
    for (size_t at = 0; at < bytes.size(); at += piece)
        h.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
    return HexOf(h.Finish());
}

std::string Md5Hex(const std::string& bytes, size_t piece) {
    Md5 h;
    for (size_t at = 0; at < bytes.size(); at += piece)
        h.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
    return HexOf(h.Finish());
}

// Published test vectors, fed whole and in pieces that straddle the 64-byte blocks
// and the length field of the padding.
TEST(Digest, KnownVectorsWholeAndInPieces) {
    struct Case {
        std::string input;
        const char* sha256;
        const char* md5;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
         "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "900150983cd24fb0d6963f7d28e17f72"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: padding spills
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
         "8215ef0796a20bcaaae116d3876c664a"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
         "7707d6ae4e027c70eea2a935c2296f21"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "f371bc4a311f2b009eef952dd83ca80e2b60026c8e935592d0f9c308453c813e",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        // A piece of 1 << 30 is larger than any input, so the input goes in with one Add; pieces
        // of 63 and 65 end just before and just after a 64-byte block.
        for (size_t piece : {size_t(1) << 30, size_t(1), size_t(63), size_t(65)}) {
            // Byte-by-byte feeding is skipped for the million-byte input, which would take a
            // million calls for each digest.
            if (piece == 1 && c.input.size() > 100000) continue;
            EXPECT_EQ(Sha256Hex(c.input, piece), c.sha256) << c.input.size() << " in pieces of " << piece;
            EXPECT_EQ(Md5Hex(c.input, piece), c.md5) << c.input.size() << " in pieces of " << piece;
        }
    }
}

}  // namespace
}  // namespace sys
