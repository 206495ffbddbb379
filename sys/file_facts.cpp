/*
 * Reads file sizes, last write times and free space through the file system, turning FILETIME
 * values into whole seconds since the Unix epoch.
 */
#include "sys/file_facts.h"

#include <windows.h>

#include "sys/win_handle.h"

namespace sys {

namespace {

int64_t UnixSeconds(const FILETIME& time) {
    int64_t ticks = (int64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;  // 100 ns since 1601
    // 11644473600 is the seconds between the FILETIME and Unix epochs: ticks of 116444736000000000
    // give 0.
    return ticks / 10000000 - 11644473600LL;
}

}  // namespace

uint64_t FileSizeBytes(const std::wstring& path) {
    // Every sharing mode is allowed, so a file others hold open, even for writing, still gives its
    // size.
    sys::FileHandle f(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size = {};
    if (!f || !GetFileSizeEx(f.get(), &size)) return 0;
    return uint64_t(size.QuadPart);
}

int64_t FileWrittenSeconds(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return UnixSeconds(data.ftLastWriteTime);
}

int64_t NowSeconds() {
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    return UnixSeconds(now);
}

int64_t FreeBytes(const std::wstring& folder) {
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return -1;
    return int64_t(available.QuadPart);
}

}  // namespace sys
