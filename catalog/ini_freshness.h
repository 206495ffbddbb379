// When a parse of an INI file that was kept still answers for the file, decided from
// the file's size and last-write time alone, free of Windows headers.
#pragma once
#include <cstdint>

namespace catalog {

// Times in 100 ns units, as Windows keeps file times.
const uint64_t kRacyWindow = 2 * 10000000ULL;  // FAT keeps write times to 2 seconds

struct FileStamp {
    uint64_t size = 0;
    uint64_t written = 0;  // last-write time
};

struct KeptParse {
    FileStamp stamp;      // of the file as it was read
    uint64_t readAt = 0;  // when it was read
};

// True when the file still has the kept stamp and could not have been written again
// unseen: a file read less than kRacyWindow after its write time may have been
// written again within the same time, so such a parse stands only until that window
// has passed, and the file is read once more then.
bool KeptParseStands(const KeptParse& kept, const FileStamp& now, uint64_t time);

}  // namespace catalog
