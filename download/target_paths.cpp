/*
 * Splits and builds the paths of a download and checks that a catalog's File value stays inside
 * the download directory. The per-name check rejects trailing dots and spaces, control and
 * reserved characters, and device names. The ".part", ".aria2" and ".origin" paths are plain
 * suffixes, each built on the one before.
 */
#include "download/target_paths.h"

#include <cwchar>

#include "sys/file_names.h"

namespace download {

namespace {

bool IsSeparator(wchar_t c) {
    // ":" counts as a separator too, so "C:Win10.iso" gives "Win10.iso".
    return c == L'\\' || c == L'/' || c == L':';
}

// One name between separators of a File value.
bool IsPlainName(std::wstring_view name) {
    // Windows drops a trailing dot or space from a name, so such names are refused.
    if (name.empty() || name.back() == L'.' || name.back() == L' ') return false;  // also "." and ".."
    for (wchar_t c : name)
        if (c < 32 || wcschr(L"<>\"|?*:", c)) return false;
    // Device names such as those sys::IsDeviceFileName recognizes would open a device rather than
    // a file.
    return !sys::IsDeviceFileName(name);
}

}  // namespace

std::wstring FileNameOfPath(std::wstring_view path, bool keepExtension) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i]) && i + 1 < path.size() && path[i + 1] != L'\\' && path[i + 1] != L'/')
            start = i + 1;
    std::wstring_view name = path.substr(start);
    if (!name.empty() && name.back() == L'\\') return {};
    if (keepExtension) return std::wstring(name);
    size_t dot = std::wstring_view::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == L'.') dot = i;
        // A space or backslash after a dot cancels it. "Win10.iso" gives "Win10", but "v1.2 final"
        // is kept whole.
        if (name[i] == L' ' || name[i] == L'\\') dot = std::wstring_view::npos;
    }
    // With no dot left, dot is npos and the whole name is returned.
    return std::wstring(name.substr(0, dot));
}

std::wstring OutputFileName(std::wstring_view path) {
    std::wstring unquoted;
    for (wchar_t c : path)
        if (c != L'"') unquoted += c;
    return FileNameOfPath(unquoted, true);
}

std::wstring DirectoryOfPath(std::wstring_view path) {
    // Dropping one trailing "\" means "D:\A\" gives "D:\" rather than itself.
    if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
    size_t last = path.rfind(L'\\');
    return last == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, last + 1));
}

bool IsConfinedFileValue(std::wstring_view file) {
    // A leading slash would make the path start at the drive root.
    if (file.empty() || file[0] == L'\\' || file[0] == L'/') return false;
    size_t start = 0;
    for (;;) {
        // Empty parts from "a//b" or a trailing slash fail IsPlainName, so they are refused.
        size_t end = file.find_first_of(L"\\/", start);
        if (!IsPlainName(file.substr(start, end - start))) return false;
        if (end == std::wstring_view::npos) return true;
        start = end + 1;
    }
}

std::wstring TargetPath(std::wstring_view directory, std::wstring_view file) {
    std::wstring name(file);
    for (wchar_t& c : name)
        if (c == L'/') c = L'\\';
    return sys::JoinPath(directory, name);
}

std::wstring PartialPath(std::wstring_view target) {
    return std::wstring(target) + L".part";
}

std::wstring ControlFilePath(std::wstring_view partial) {
    return std::wstring(partial) + L".aria2";
}

std::wstring RecordPath(std::wstring_view partial) {
    return std::wstring(partial) + L".origin";
}

}  // namespace download
