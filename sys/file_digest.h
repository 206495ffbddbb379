// The digests of a file on disk, read in pieces so a large image costs little memory.
#pragma once
#include <windows.h>

#include <string>

#include "sys/digest.h"

namespace sys {

// The digests of a file open for reading, from where its position stands. False when
// it cannot be read to its end, or stop became non-zero meanwhile.
bool DigestOpenFile(HANDLE file, FileDigests& out, const volatile LONG* stop = nullptr);

}  // namespace sys
