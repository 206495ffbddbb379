// What the catalog says an item's file hashes to (its SHA256 and MD5 values), and
// whether a file's digests agree.
#pragma once
#include <string>
#include <string_view>

#include "sys/digest.h"

namespace download {

struct ExpectedHash {
    std::string sha256;  // 64 lower-case hexadecimal digits; empty when the catalog gives none
    std::string md5;     // 32 lower-case hexadecimal digits; empty when the catalog gives none
    bool Any() const { return !sha256.empty() || !md5.empty(); }
};

// Blank values give none. False when a value is there but is not hexadecimal digits
// (any letter case) of its length: such an item is not downloaded.
bool ParseExpectedHash(std::wstring_view sha256, std::wstring_view md5, ExpectedHash& out);

// Every digest the catalog gives agrees.
bool HashMatches(const ExpectedHash& expected, const sys::FileDigests& actual);

}  // namespace download
