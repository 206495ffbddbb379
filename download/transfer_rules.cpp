/*
 * Size thresholds, counted in whole KiB by integer division, and the grouping of addresses into
 * tries.
 */
#include "download/transfer_rules.h"

namespace download {

bool KeepForResume(uint64_t targetBytes) {
    // Holds from 4195328 bytes (4097 KiB) up; 4096 KiB plus 1023 bytes still fails.
    return targetBytes / 1024 > 4096;
}

bool PassesSizeFloor(int mode, uint64_t fileBytes) {
    return mode != 2 || fileBytes / 1024 > 1024;
}

std::vector<std::vector<std::wstring>> AddressGroups(const std::vector<std::wstring>& addresses,
                                                     bool digest) {
    // An empty list gives one empty group here but no group below.
    if (digest) return {addresses};
    std::vector<std::vector<std::wstring>> groups;
    for (const std::wstring& a : addresses) groups.push_back({a});
    return groups;
}

}  // namespace download
