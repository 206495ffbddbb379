// The size of a file on disk.
#pragma once
#include <cstdint>
#include <string>

namespace download {

// 0 when the file cannot be opened for reading.
uint64_t FileSizeBytes(const std::wstring& path);

}  // namespace download
