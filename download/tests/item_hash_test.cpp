/*
 * Checks how expected digests are read and then compared with a file's computed digests.
 * ParseExpectedHash takes a SHA-256 text and an MD5 text. It trims and lowercases each one, and
 * rejects a value of the wrong length or with a non-hex digit. HashMatches then requires every
 * digest that was given to equal the file's.
 */
#include "download/item_hash.h"

#include <gtest/gtest.h>

#include "sys/digest.h"

namespace download {
namespace {

const char kSha[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";  // of "abc"
const char kMd5[] = "900150983cd24fb0d6963f7d28e17f72";

TEST(ItemHash, ValuesAreDigitsOfTheirLengthInAnyCase) {
    struct Case {
        const wchar_t* sha256;
        const wchar_t* md5;
        bool ok;
        const char* wantSha;
        const char* wantMd5;
    } cases[] = {
        {L"", L"", true, "", ""},
        {L"  \t", L"", true, "", ""},  // blanks: none
        {L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", L"", true, kSha, ""},
        {L" BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD ", L"", true, kSha, ""},
        {L"", L"900150983CD24fb0d6963f7d28e17f72", true, "", kMd5},
        {L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015a", L"", false, "", ""},    // 63
        {L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015adf", L"", false, "", ""},  // 65
        {L"ga7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", L"", false, "", ""},
        {L"ba7816bf 8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015a", L"", false, "", ""},
        {L"", L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", false, "",
         ""},  // a SHA-256 as MD5
        {L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", L"xyz", false, kSha, ""},
    };
    for (const Case& c : cases) {
        ExpectedHash h;
        EXPECT_EQ(ParseExpectedHash(c.sha256, c.md5, h), c.ok) << c.sha256 << L" / " << c.md5;
        // Fields are compared only for accepted rows, so the wanted values of a rejected row, such
        // as kSha in the last one, are never looked at.
        if (c.ok) {
            EXPECT_EQ(h.sha256, c.wantSha) << c.sha256;
            EXPECT_EQ(h.md5, c.wantMd5) << c.md5;
        }
    }
}

TEST(ItemHash, EveryGivenDigestMustAgree) {
    sys::FileDigests abc{kSha, kMd5};
    // oneWrong pairs the right SHA-256 with 32 zero digits, so one disagreeing digest fails the
    // match even though the other one agrees.
    ExpectedHash none, sha{kSha, ""}, md5{"", kMd5}, both{kSha, kMd5}, oneWrong{kSha, std::string(32, '0')};
    EXPECT_FALSE(none.Any());
    EXPECT_TRUE(HashMatches(sha, abc));
    EXPECT_TRUE(HashMatches(md5, abc));
    EXPECT_TRUE(HashMatches(both, abc));
    EXPECT_FALSE(HashMatches(oneWrong, abc));
    // Only the SHA-256 is expected here, so the file's MD5 matches but plays no part, and the
    // wrong SHA-256 decides the result.
    EXPECT_FALSE(HashMatches(sha, sys::FileDigests{std::string(64, 'a'), kMd5}));
}

}  // namespace
}  // namespace download
