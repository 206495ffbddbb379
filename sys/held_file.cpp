/*
 * Opens a file for reading with sharing that bars other writers and, for NoWritingNorRenaming,
 * renaming and deleting too. It records the volume serial and file index so two holds can be
 * compared. The free functions inspect a path for links, hard links and short names.
 */
#include "sys/held_file.h"

#include <vector>

namespace sys {

namespace {

bool Identify(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
    return GetFileInformationByHandle(file, &info) != FALSE;
}

std::wstring LastPart(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// File names compare as the file system compares them: without regard to case,
// beyond ASCII too.
std::wstring NameKey(std::wstring name) {
    if (!name.empty()) CharUpperBuffW(&name[0], DWORD(name.size()));
    return name;
}

}  // namespace

HeldFile HeldFile::Open(const std::wstring& path, Hold hold) {
    // Leaving out FILE_SHARE_WRITE makes the open fail while someone has the file open for
    // writing, and bars writers afterwards; FILE_SHARE_DELETE lets others rename it.
    DWORD share = FILE_SHARE_READ | (hold == Hold::NoWriting ? FILE_SHARE_DELETE : 0);
    HeldFile held;
    held.file_.reset(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    BY_HANDLE_FILE_INFORMATION info = {};
    // With FILE_FLAG_OPEN_REPARSE_POINT a link opens as itself, so its reparse attribute shows
    // here and the hold is dropped.
    if (held && (!Identify(held.get(), info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
                 (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)))
        held.file_.reset();
    if (held) held.identity_ = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return held;
}

bool HeldFile::SameFileAs(const HeldFile& other) const {
    // Both must hold a file; volume serial and both index halves must all match.
    return *this && other && identity_.volume == other.identity_.volume &&
           identity_.indexHigh == other.identity_.indexHigh && identity_.indexLow == other.identity_.indexLow;
}

bool HeldFile::Rewind() const {
    LARGE_INTEGER zero = {};
    return *this && SetFilePointerEx(get(), zero, nullptr, FILE_BEGIN);
}

bool IsReparsePoint(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool HasOtherNames(const std::wstring& path) {
    // Only attributes are asked for, with every sharing mode, so this works while the file is
    // held.
    FileHandle file(CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info = {};
    return file && Identify(file.get(), info) && info.nNumberOfLinks > 1;
}

bool NamesFileByShortName(const std::wstring& path) {
    DWORD n = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (n == 0) return false;  // nothing there, or nothing to tell
    std::vector<wchar_t> longPath(n + 1);
    n = GetLongPathNameW(path.c_str(), longPath.data(), DWORD(longPath.size()));
    // A result as large as the buffer means the buffer was too small for the long path.
    if (n == 0 || n >= longPath.size()) return false;
    // Only the last parts are compared, ignoring case: "SETUP~1.EXE" against "setup-1.2.exe"
    // answers true, while "Setup.exe" against "setup.exe" answers false.
    return NameKey(LastPart(path)) != NameKey(LastPart(std::wstring(longPath.data(), n)));
}

}  // namespace sys
