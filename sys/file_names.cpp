#include "sys/file_names.h"

#include "sys/text.h"

namespace sys {

namespace {

// 0-9 and the superscripts ¹ ² ³, which Windows also reads as port numbers.
bool IsPortDigit(wchar_t c) {
    return (c >= L'0' && c <= L'9') || c == L'\u00B9' || c == L'\u00B2' || c == L'\u00B3';
}

}  // namespace

bool IsDeviceFileName(std::wstring_view name) {
    // Windows looks only at the part before the first dot or colon, blanks removed.
    std::wstring stem = Trim(name.substr(0, name.find_first_of(L".:")));
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : kDevices)
        if (EqualsNoCase(stem, device)) return true;
    return stem.size() == 4 && (StartsWithNoCase(stem, L"COM") || StartsWithNoCase(stem, L"LPT")) &&
           IsPortDigit(stem[3]);
}

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    if (path.empty() || (path.back() != L'\\' && path.back() != L'/')) path += L'\\';
    path += name;
    return path;
}

}  // namespace sys
