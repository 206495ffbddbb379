/*
 * Checks which drive ChooseDownloadDrive picks from a list of DriveFacts, and which file system
 * names FileSystemUnfitForStoredDirectory rejects. Small builders make a writable fixed drive, an
 * NTFS drive marked as the Windows drive, or an unwritable copy of either. Each table row names
 * its rule, and that name is attached to any failure.
 */
#include "download/target_drive.h"

#include <gtest/gtest.h>

namespace {

using download::DriveFacts;
using download::DriveKind;

// One GiB expressed in KiB, the unit of freeKiB, so 7 * GiB is 7340032 KiB.
const int64_t GiB = 1048576;  // in KiB

// Sets every field the cases vary. The root is writable until Unwritable is applied, and the kind
// defaults to a fixed drive.
DriveFacts Drive(wchar_t letter, const wchar_t* fileSystem, int64_t freeKiB,
                 DriveKind kind = DriveKind::Fixed) {
    DriveFacts d;
    d.letter = letter;
    d.kind = kind;
    d.fileSystem = fileSystem;
    d.rootWritable = true;
    d.freeKiB = freeKiB;
    return d;
}

// Only this builder sets isWindowsDrive, which the choice skips even when it has the most space.
DriveFacts WindowsDrive(wchar_t letter, int64_t freeKiB) {
    DriveFacts d = Drive(letter, L"NTFS", freeKiB);
    d.isWindowsDrive = true;
    return d;
}

DriveFacts Unwritable(DriveFacts d) {
    d.rootWritable = false;
    return d;
}

// The expected value is the drive letter with a colon, or an empty string when no drive qualifies.
// The tie case lists F before D, so the winner cannot come from list order alone.
TEST(DriveChoice, Rules) {
    const DriveKind Removable = DriveKind::Removable;
    struct Case {
        const char* name;
        std::vector<DriveFacts> drives;
        const wchar_t* expected;
    } cases[] = {
        {"no drives", {}, L""},
        {"Windows and FAT32 skipped",
         {WindowsDrive(L'C', 100 * GiB), Drive(L'D', L"FAT32", 50 * GiB), Drive(L'E', L"NTFS", 8 * GiB)},
         L"E:"},
        {"FAT16 and lower-case fat32 skipped",
         {Drive(L'D', L"FAT16", 50 * GiB), Drive(L'E', L"fat32", 50 * GiB), Drive(L'F', L"NTFS", 9 * GiB)},
         L"F:"},
        {"plain FAT is not skipped", {Drive(L'D', L"FAT", 20 * GiB)}, L"D:"},
        {"exactly 7 GiB is not enough", {Drive(L'D', L"NTFS", 7 * GiB)}, L""},
        {"one KiB more is", {Drive(L'D', L"NTFS", 7 * GiB + 1)}, L"D:"},
        {"unknown free space", {Drive(L'D', L"NTFS", -1)}, L""},
        {"unwritable root skipped",
         {Unwritable(Drive(L'D', L"NTFS", 90 * GiB)), Drive(L'E', L"NTFS", 10 * GiB)},
         L"E:"},
        {"most free space wins", {Drive(L'D', L"NTFS", 10 * GiB), Drive(L'E', L"NTFS", 30 * GiB)}, L"E:"},
        {"tie goes to the lower letter",
         {Drive(L'F', L"NTFS", 20 * GiB), Drive(L'D', L"NTFS", 20 * GiB)},
         L"D:"},
        {"removable not tried beside fixed ones",
         {WindowsDrive(L'C', 100 * GiB), Drive(L'E', L"NTFS", 30 * GiB, Removable)},
         L""},
        {"removable when no fixed drive",
         {Drive(L'E', L"NTFS", 30 * GiB, Removable), Drive(L'F', L"FAT32", 60 * GiB, Removable),
          Drive(L'G', L"CDFS", 90 * GiB, DriveKind::Other)},
         L"E:"},
        {"removable drives meet the same tests", {Drive(L'E', L"exFAT", 7 * GiB, Removable)}, L""},
    };
    // SCOPED_TRACE tags each failure with its case name, because all cases run inside one test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(download::ChooseDownloadDrive(c.drives), c.expected);
    }
}

TEST(DriveChoice, FatOfAnyKindMakesAStoredDirectoryUnfit) {
    for (const wchar_t* fs : {L"FAT", L"FAT16", L"FAT32", L"fat32"})
        EXPECT_TRUE(download::FileSystemUnfitForStoredDirectory(fs));
    // FAT12 and the empty name count as fit, so only FAT, FAT16 and FAT32 are rejected, in any
    // letter case, rather than every name that starts with FAT.
    for (const wchar_t* fs : {L"NTFS", L"exFAT", L"", L"FAT12"})
        EXPECT_FALSE(download::FileSystemUnfitForStoredDirectory(fs));
}

}  // namespace
