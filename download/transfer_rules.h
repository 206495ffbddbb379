// The rules of a transfer: which partial file stays to be continued, which addresses
// are handed over, and what mode 2 wants of a finished file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace download {

// A present target of more than 4096 KiB stays to be continued; a smaller one is
// deleted before the run.
bool KeepForResume(uint64_t targetBytes);

// Mode 2 also wants the finished file larger than 1024 KiB.
bool PassesSizeFloor(int mode, uint64_t fileBytes);

// The addresses each try hands to the downloader, in catalog order: with a digest all
// of them at once, as sources of one file (the digest tells good bytes from bad);
// without one each alone, since bytes from two of them cannot be told apart.
std::vector<std::vector<std::wstring>> AddressGroups(const std::vector<std::wstring>& addresses, bool digest);

}  // namespace download
