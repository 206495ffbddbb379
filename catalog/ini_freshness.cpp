#include "catalog/ini_freshness.h"

namespace catalog {

bool KeptParseStands(const KeptParse& kept, const FileStamp& now, uint64_t time) {
    if (kept.stamp.size != now.size || kept.stamp.written != now.written) return false;
    // File times stay below 2^63, so the sum does not wrap.
    uint64_t windowEnd = kept.stamp.written + kRacyWindow;
    return kept.readAt >= windowEnd || time < windowEnd;
}

}  // namespace catalog
