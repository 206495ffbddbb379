#include "download/downloader_executable.h"

#include <windows.h>

#include <cstring>

namespace download {

namespace {

bool HoldsExactly(HANDLE file, const std::string& bytes) {
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size) || uint64_t(size.QuadPart) != bytes.size()) return false;
    std::string buffer(64 * 1024, '\0');
    size_t at = 0;
    DWORD got = 0;
    while (at < bytes.size() && ReadFile(file, &buffer[0], DWORD(buffer.size()), &got, nullptr) && got > 0) {
        if (got > bytes.size() - at || memcmp(buffer.data(), bytes.data() + at, got) != 0) return false;
        at += got;
    }
    return at == bytes.size();
}

// Read access for us, and sharing for readers only: the process start can still
// open the file to run it, nobody can write, rename or delete it meanwhile.
sys::FileHandle OpenLocked(const std::wstring& path) {
    return sys::FileHandle(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

bool Rewrite(const std::wstring& path, const std::string& bytes) {
    sys::FileHandle f(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD put = 0;
    return f && WriteFile(f.get(), bytes.data(), DWORD(bytes.size()), &put, nullptr) && put == bytes.size();
}

}  // namespace

sys::FileHandle LockDownloaderExecutable(const std::wstring& path, const std::string& bytes) {
    if (bytes.empty()) return {};
    for (int attempt = 0; attempt < 2; ++attempt) {
        sys::FileHandle f = OpenLocked(path);
        if (f && HoldsExactly(f.get(), bytes)) return f;
        f.reset();
        if (attempt == 0) Rewrite(path, bytes);  // in use elsewhere: the second look fails
    }
    return {};
}

}  // namespace download
