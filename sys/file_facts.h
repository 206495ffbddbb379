// Sizes and times of files on disk, and the room left beside them.
#pragma once
#include <cstdint>
#include <string>

namespace sys {

// 0 when the file cannot be opened for reading.
uint64_t FileSizeBytes(const std::wstring& path);

// The file's last write, in seconds since 1970; 0 when it cannot be read.
int64_t FileWrittenSeconds(const std::wstring& path);

// The time now, in seconds since 1970.
int64_t NowSeconds();

// Bytes the user may still write to the drive of the folder; -1 when unknown.
int64_t FreeBytes(const std::wstring& folder);

}  // namespace sys
