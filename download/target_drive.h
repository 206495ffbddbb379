// The drive that gets the download directory when nobody chose one, decided from
// plain facts about the drives so every rule can be checked without such drives.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace download {

enum class DriveKind { Fixed, Removable, Other };

struct DriveFacts {
    wchar_t letter = L'A';
    DriveKind kind = DriveKind::Other;
    std::wstring fileSystem;  // as the volume names it ("NTFS", "FAT32"); empty when unknown
    bool rootWritable = false;
    int64_t freeKiB = -1;  // available to this user; -1 when unknown
    bool isWindowsDrive = false;
};

// The drives looked at are the fixed ones; removable ones only when there is no fixed drive.
DriveKind KindToVisit(const std::vector<DriveFacts>& drives);

// FAT16 and FAT32 drives stay out of the automatic choice; plain "FAT" does not.
bool FileSystemExcludedFromChoice(std::wstring_view fileSystem);

// Any FAT makes a remembered directory unfit for large files.
bool FileSystemUnfitForStoredDirectory(std::wstring_view fileSystem);

// More than 7 GiB free.
bool EnoughFreeSpace(int64_t freeKiB);

// "D:" for the qualifying drive with the most free space (the lower letter on a tie);
// empty when none qualifies.
std::wstring ChooseDownloadDrive(const std::vector<DriveFacts>& drives);

}  // namespace download
