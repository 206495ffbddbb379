/*
 * Reads a file's size through a handle opened with every share mode, so a file that others have
 * open for writing or deleting can still be measured.
 */
#include "download/file_size.h"

#include <windows.h>

#include "sys/win_handle.h"

namespace download {

uint64_t FileSizeBytes(const std::wstring& path) {
    sys::FileHandle f(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size = {};
    if (!f || !GetFileSizeEx(f.get(), &size)) return 0;
    return uint64_t(size.QuadPart);
}

}  // namespace download
