#include "sys/program_files.h"

#include <windows.h>

namespace sys {

std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, &path[0], (DWORD)path.size());
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring ProgramDirectory() {
    std::wstring path = ProgramPath();
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring WindowsDirectory() {
    wchar_t buf[MAX_PATH] = {};
    UINT n = GetWindowsDirectoryW(buf, MAX_PATH);
    std::wstring dir(buf, n < MAX_PATH ? n : 0);
    if (!dir.empty() && dir.back() == L'\\') dir.pop_back();
    return dir;
}

std::wstring WorkDirectory() {
    wchar_t temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    std::wstring dir(temp, n <= MAX_PATH ? n : 0);
    if (dir.empty()) dir = WindowsDirectory() + L"\\Temp\\";  // no TEMP at all: the design's folder
    if (dir.back() != L'\\') dir += L'\\';
    return dir + L"KorvelQuillbox";
}

}  // namespace sys
