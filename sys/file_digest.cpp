/*
 * Feeds one pass over an open file, in 1 MiB pieces, to both a SHA-256 and an MD5 hasher, checking
 * the stop flag before each read.
 */
#include "sys/file_digest.h"

#include <vector>

namespace sys {

bool DigestOpenFile(HANDLE file, FileDigests& out, const volatile LONG* stop) {
    Sha256 sha256;
    Md5 md5;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        if (stop && *stop) return false;
        DWORD got = 0;
        if (!ReadFile(file, buffer.data(), DWORD(buffer.size()), &got, nullptr)) return false;
        if (got == 0) break;
        sha256.Add(buffer.data(), got);
        md5.Add(buffer.data(), got);
    }
    out.sha256 = HexOf(sha256.Finish());
    out.md5 = HexOf(md5.Finish());
    return true;
}

}  // namespace sys
