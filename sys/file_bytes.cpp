/*
 * Reads a whole file in one call under a size cap, and replaces a file by writing a temporary file
 * in the same folder and moving it over the old one; the other helpers answer from attributes
 * alone.
 */
#include "sys/file_bytes.h"

#include "sys/win_handle.h"

namespace sys {

std::string ReadFileBytes(const std::wstring& path, size_t maxBytes) {
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size;
    // A file over maxBytes answers the same empty string as an unreadable or truly empty file.
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > (LONGLONG)maxBytes) return {};
    std::string bytes((size_t)size.QuadPart, '\0');
    DWORD got = 0;
    // A short read counts as failure, so a file that shrinks meanwhile gives nothing rather than a
    // cut copy.
    if (!bytes.empty() &&
        (!ReadFile(file.get(), &bytes[0], (DWORD)bytes.size(), &got, nullptr) || got != bytes.size()))
        return {};
    return bytes;
}

namespace {

std::wstring FolderOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    // The folder keeps its trailing slash; a bare name means the current folder.
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash + 1);
}

bool WriteWhole(const std::wstring& path, const std::string& bytes) {
    FileHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD put = 0;
    return file && WriteFile(file.get(), bytes.data(), (DWORD)bytes.size(), &put, nullptr) &&
           put == bytes.size();
}

}  // namespace

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    // A read-only file stays, as Windows keeps it from being replaced (Wine does not).
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
    wchar_t fresh[MAX_PATH + 16] = {};
    // With 0 as its number, GetTempFileNameW makes an empty file with a unique "kq" name beside
    // the target, so the move stays on one volume.
    if (!GetTempFileNameW(FolderOf(path).c_str(), L"kq", 0, fresh)) return false;
    if (WriteWhole(fresh, bytes) && MoveFileExW(fresh, path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    DeleteFileW(fresh);
    return false;
}

bool FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileHasBytes(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a)) return false;
    // Both size halves count, so a file whose low part is 0 but high part is not still has bytes.
    return !(a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (a.nFileSizeLow || a.nFileSizeHigh);
}

}  // namespace sys
