#include "download/downloader_environment.h"

#include "sys/text.h"

namespace download {

namespace {

// aria2c reads the proxy variables as options and looks for its configuration
// under HOME (then USERPROFILE, which Windows itself needs) or the XDG folders.
const wchar_t* const kWithheld[] = {L"http_proxy", L"https_proxy", L"ftp_proxy",       L"all_proxy",
                                    L"no_proxy",   L"HOME",        L"XDG_CONFIG_HOME", L"XDG_CACHE_HOME"};

bool Withheld(const std::wstring& entry) {
    // "=C:=C:\..." entries (a drive's current folder) start with the '=' of no name.
    std::wstring name = entry.substr(0, entry.find(L'=', 1));
    for (const wchar_t* w : kWithheld)
        if (sys::EqualsNoCase(name, w)) return true;
    return false;
}

}  // namespace

std::wstring DownloaderEnvironment(const std::wstring& entries) {
    std::wstring kept;
    for (size_t at = 0; at < entries.size();) {
        size_t end = entries.find(L'\0', at);
        if (end == std::wstring::npos) end = entries.size();
        std::wstring entry = entries.substr(at, end - at);
        if (!entry.empty() && !Withheld(entry)) kept += entry + L'\0';
        at = end + 1;
    }
    if (kept.empty()) kept.push_back(L'\0');  // an empty block, still not the program's own
    return kept;
}

}  // namespace download
