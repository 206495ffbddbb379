#include <windows.h>

#include <gtest/gtest.h>

#include "sys/gbk.h"
#include "sys/multibyte.h"

namespace sys {
namespace {

TEST(Gbk, TextIsCutOnlyBetweenCharacters) {
    struct Case {
        const char* bytes;
        size_t whole;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"\x81", 0},  // a lead byte alone waits for its second byte
        {"a\x81", 1},
        {"\xD6\xD0", 2},  // 中
        {"\xD6\xD0\xD6", 2},
        {"\x81\x81\x81", 2},  // a lead byte as the second byte belongs to the first
        {"\x81\x30\x81", 2},  // any byte after a lead byte is its second byte
        {"\x80", 1},          // 0x80 and 0xFF lead nothing
        {"\xFF", 1},
        {"\xFE\xFE\xFE", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(c.whole, CompleteCharacterBytes(c.bytes, IsGbkLeadByte)) << c.bytes;
}

// The downloader's output through the pipe: however it is cut, the pieces decode to
// the text that the whole decodes to.
TEST(Gbk, PiecesOfAStreamDecodeAsTheWhole) {
    const std::string whole = ToGbk(L"[#2089b0 1.2GiB/4.5GiB(26%) CN:5 DL:5.1MiB] 下载完成：中文镜像.iso");
    ASSERT_EQ(L"[#2089b0 1.2GiB/4.5GiB(26%) CN:5 DL:5.1MiB] 下载完成：中文镜像.iso", FromGbk(whole));
    for (size_t cut1 = 0; cut1 <= whole.size(); ++cut1) {
        for (size_t cut2 = cut1; cut2 <= whole.size(); cut2 += 3) {
            CharacterCarry carry(IsGbkLeadByte);
            std::wstring text = FromGbk(carry.Take(whole.substr(0, cut1)));
            text += FromGbk(carry.Take(whole.substr(cut1, cut2 - cut1)));
            text += FromGbk(carry.Take(whole.substr(cut2)));
            ASSERT_EQ(FromGbk(whole), text) << cut1 << " " << cut2;
            EXPECT_EQ("", carry.Carried());
        }
    }
}

TEST(Gbk, BytesThatAreNoCharacter) {
    EXPECT_EQ(L"a?", FromGbk("a\x81"));     // cut off at the end
    EXPECT_EQ(L"\u20AC", FromGbk("\x80"));  // code page 936's euro sign
    EXPECT_EQ(L"中?", FromGbk("\xD6\xD0\xD6"));
    EXPECT_EQ("\xD6\xD0\xCE\xC4", ToGbk(L"中文"));
    EXPECT_EQ(L"", FromGbk(""));
}

}  // namespace
}  // namespace sys
