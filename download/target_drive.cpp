/*
 * Holds the rules of the automatic drive choice, applied to DriveFacts the caller gathered.
 * KindToVisit decides between fixed and removable drives. ChooseDownloadDrive keeps drives of that
 * kind that are writable, not the Windows drive, not FAT16/32, and have more than 7 GiB free.
 * Among those it takes the one with the most free space.
 */
#include "download/target_drive.h"

#include <algorithm>

namespace download {

namespace {

// Only ASCII letters are raised, so "fat32" matches "FAT32".
std::wstring Upper(std::wstring_view text) {
    std::wstring out(text);
    for (auto& c : out)
        if (c >= L'a' && c <= L'z') c = wchar_t(c - L'a' + L'A');
    return out;
}

// 1024 × 1024 KiB make one GiB, so the threshold is 7 × 1048576 = 7340032 KiB.
const int64_t kKiBPerGiB = 1048576;

}  // namespace

DriveKind KindToVisit(const std::vector<DriveFacts>& drives) {
    bool anyFixed = std::any_of(drives.begin(), drives.end(),
                                [](const DriveFacts& d) { return d.kind == DriveKind::Fixed; });
    // With no drives at all this gives Removable; nothing then qualifies and the choice is empty.
    return anyFixed ? DriveKind::Fixed : DriveKind::Removable;
}

bool FileSystemExcludedFromChoice(std::wstring_view fileSystem) {
    std::wstring fs = Upper(fileSystem);
    return fs == L"FAT16" || fs == L"FAT32";
}

bool FileSystemUnfitForStoredDirectory(std::wstring_view fileSystem) {
    std::wstring fs = Upper(fileSystem);
    return fs == L"FAT" || fs == L"FAT16" || fs == L"FAT32";
}

bool EnoughFreeSpace(int64_t freeKiB) {
    // An unknown free space of -1 never passes.
    return freeKiB > 7 * kKiBPerGiB;
}

std::wstring ChooseDownloadDrive(const std::vector<DriveFacts>& drives) {
    DriveKind visit = KindToVisit(drives);
    const DriveFacts* best = nullptr;
    for (const DriveFacts& d : drives) {
        if (d.kind != visit || FileSystemExcludedFromChoice(d.fileSystem) || d.isWindowsDrive ||
            !d.rootWritable || !EnoughFreeSpace(d.freeKiB))
            continue;
        // For example, C: and E: each with 10 GiB free give C:, whatever their order in the list.
        if (!best || d.freeKiB > best->freeKiB || (d.freeKiB == best->freeKiB && d.letter < best->letter))
            best = &d;
    }
    return best ? std::wstring{best->letter, L':'} : std::wstring();
}

}  // namespace download
