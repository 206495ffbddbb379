// Choices made from facts: the download address key for the running Windows, and the
// drive for the download directory (the most free space among the drives that
// qualify, the lower letter on a tie).
#include "catalog/address_keys.h"
#include "download/target_drive.h"
#include "fuzz/fuzz_input.h"
#include "sys/windows_version.h"

namespace {

// Only the codes 1 to 32, as the catalog counts blanks.
bool Blank(const std::wstring& text) {
    // NUL is not in the set, so text holding a NUL never counts as blank.
    return text.find_first_not_of(std::wstring(
               L"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
               L"\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F ")) == std::wstring::npos;
}

void CheckUrlChoice(fuzz::Input& in) {
    bool is64 = in.Bool();
    std::wstring version = in.Text(8);
    std::wstring key = catalog::UrlKeyFor(is64, version);
    if (is64)
        FUZZ_CHECK(key == L"x64SoftUrl");
    else
        FUZZ_CHECK(key == (sys::IsNt61OrLaterVersion(version) ? L"x86SoftUrl" : L"NT5SoftUrl"));
    std::wstring value = in.Text(6), fallback = in.Text(6);
    std::wstring url = catalog::ReadUrlOrFallback(
        key.c_str(), [&](const std::wstring& k) { return k == L"SoftUrl" ? fallback : value; });
    FUZZ_CHECK(url == (Blank(value) ? fallback : value));
    // Backups: the key's own numbered values, blank ones left out, in order.
    std::vector<std::wstring> numbered = in.Texts(9, 4);
    std::vector<std::wstring> backups = catalog::BackupUrls(key, [&](const std::wstring& k) {
        FUZZ_CHECK(k.size() == key.size() + 2 && k.compare(0, key.size(), key) == 0 && k[key.size()] == L'_');
        // A key ending in "_2" maps to numbered[0]; expected keeps at most eight values, matching
        // the suffixes 2 to 9.
        size_t n = size_t(k.back() - L'2');
        return n < numbered.size() ? numbered[n] : std::wstring();
    });
    std::vector<std::wstring> expected;
    for (size_t n = 0; n < numbered.size() && n < 8; ++n)
        if (!Blank(numbered[n])) expected.push_back(numbered[n]);
    FUZZ_CHECK(backups == expected);
}

bool Qualifies(const download::DriveFacts& d, download::DriveKind visit) {
    return d.kind == visit && !download::FileSystemExcludedFromChoice(d.fileSystem) && !d.isWindowsDrive &&
           d.rootWritable && download::EnoughFreeSpace(d.freeKiB);
}

void CheckDriveChoice(fuzz::Input& in) {
    // This gives from zero to seven drives.
    std::vector<download::DriveFacts> drives(in.Byte() % 8);
    static const wchar_t* const kFileSystems[] = {L"NTFS", L"FAT32", L"fat16", L"FAT", L"exFAT", L""};
    unsigned letter = in.Byte();
    for (auto& d : drives) {
        // The start letter is fuzzed and wraps modulo 26; with at most seven drives, no two drives
        // share a letter.
        d.letter = wchar_t(L'A' + letter++ % 26);  // each drive its own letter
        d.kind = download::DriveKind(in.Byte() % 3);
        d.fileSystem = kFileSystems[in.Byte() % 6];
        d.rootWritable = in.Bool();
        d.isWindowsDrive = in.Bool();
        // Shifting by 0 to 63 spreads free space over every magnitude, and the signed cast also
        // gives negative amounts.
        d.freeKiB = (int64_t)in.Number64() >> (in.Byte() % 64);
    }
    std::wstring chosen = download::ChooseDownloadDrive(drives);
    download::DriveKind visit = download::KindToVisit(drives);
    const download::DriveFacts* best = nullptr;
    for (auto& d : drives)
        if (Qualifies(d, visit) && chosen.size() == 2 && d.letter == chosen[0]) best = &d;
    FUZZ_CHECK(chosen.empty() || (chosen.size() == 2 && chosen[1] == L':' && best));
    for (auto& d : drives) {
        if (!Qualifies(d, visit)) continue;
        FUZZ_CHECK(best);
        // Ties go to the lower letter: if C and D both qualify with 500 KiB, best must be C.
        FUZZ_CHECK(d.freeKiB < best->freeKiB || (d.freeKiB == best->freeKiB && d.letter >= best->letter));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    // Both checks read the same input in turn, so the drive facts come from the bytes the URL
    // check left.
    CheckUrlChoice(in);
    CheckDriveChoice(in);
    return 0;
}
