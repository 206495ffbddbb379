/*
 * Checks three rules. A partial file is kept for resuming only above 4096 KiB counted in whole
 * KiB. Mode 2 refuses files of 1024 KiB or less while mode 1 has no floor. Addresses form one
 * group when a digest exists and one group each otherwise.
 */
#include "download/transfer_rules.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace download {
namespace {

TEST(TransferRules, SmallPartialFilesAreDeletedLargerOnesContinued) {
    EXPECT_FALSE(KeepForResume(0));
    EXPECT_FALSE(KeepForResume(4096 * 1024));
    // 4097 * 1024 - 1 bytes truncate to 4096 KiB, which shows the comparison is made on whole KiB.
    EXPECT_FALSE(KeepForResume(4097 * 1024 - 1));  // still 4096 KiB once truncated
    EXPECT_TRUE(KeepForResume(4097 * 1024));
    // 5 << 32 bytes needs more than 32 bits and must still count as large.
    EXPECT_TRUE(KeepForResume(uint64_t(5) << 32));  // beyond 32 bits
}

TEST(TransferRules, ModeTwoWantsMoreThanOneMebibyte) {
    EXPECT_TRUE(PassesSizeFloor(1, 0));
    // Exactly 1024 KiB is refused in mode 2, as is anything that truncates to it.
    EXPECT_FALSE(PassesSizeFloor(2, 1024 * 1024));
    EXPECT_FALSE(PassesSizeFloor(2, 1025 * 1024 - 1));
    EXPECT_TRUE(PassesSizeFloor(2, 1025 * 1024));
}

TEST(TransferRules, WithADigestAllAddressesServeAtOnceWithoutOneEachAlone) {
    std::vector<std::wstring> addresses = {L"http://a/x", L"http://b/x", L"http://c/x"};
    using Groups = std::vector<std::vector<std::wstring>>;
    EXPECT_EQ(AddressGroups(addresses, true), Groups{addresses});
    EXPECT_EQ(AddressGroups(addresses, false), (Groups{{L"http://a/x"}, {L"http://b/x"}, {L"http://c/x"}}));
}

}  // namespace
}  // namespace download
