// The INI cache's rule, tried on a file that is written and read at fuzzed times on a
// file system whose clock has a fuzzed coarseness up to FAT's 2 seconds: a read never
// answers from a parse older than the file unless the file was written less than the
// racy window ago.
#include "catalog/ini_freshness.h"
#include "fuzz/fuzz_input.h"

using catalog::FileStamp;
using catalog::KeptParse;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    uint64_t tick = 1 + in.Number(catalog::kRacyWindow - 1);  // the file system's time step
    uint64_t now = in.Number64() >> 2;                        // file times stay below 2^63
    unsigned version = 0, keptVersion = 0;
    FileStamp file{in.Number(3), now / tick * tick};
    bool kept = false;
    KeptParse parse;
    while (!in.Empty()) {
        uint8_t step = in.Byte();
        now += in.Number(step & 1 ? 50000000 : 3000000);  // time passes, up to 5 s
        if (step & 2) {                                   // a write, maybe of the same size
            ++version;
            file.size = step & 4 ? file.size : in.Number(3);
            file.written = now / tick * tick;
            continue;
        }
        if (kept && catalog::KeptParseStands(parse, file, now)) {
            FUZZ_CHECK(keptVersion == version || now < file.written + catalog::kRacyWindow);
        } else {
            kept = true;
            keptVersion = version;
            parse = KeptParse{file, now};
        }
    }
    return 0;
}
