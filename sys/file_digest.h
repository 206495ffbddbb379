// The digests of a file on disk, read in pieces so a large image costs little memory.
#pragma once
#include <windows.h>

#include <string>

#include "sys/digest.h"

namespace sys {

// False when the file cannot be read to its end, or stop became non-zero meanwhile.
bool DigestFile(const std::wstring& path, FileDigests& out, const volatile LONG* stop = nullptr);
// The same for a file already open for reading, from where its position stands.
bool DigestOpenFile(HANDLE file, FileDigests& out, const volatile LONG* stop = nullptr);

}  // namespace sys
