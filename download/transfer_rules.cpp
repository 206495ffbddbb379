#include "download/transfer_rules.h"

#include "download/downloader_command.h"
#include "sys/text.h"

namespace download {

bool KeepForResume(uint64_t targetBytes) {
    return targetBytes / 1024 > 4096;
}

bool PassesSizeFloor(int mode, uint64_t fileBytes) {
    return mode != 2 || fileBytes / 1024 > 1024;
}

bool IsAcceptableAddress(std::wstring_view address) {
    std::wstring a = DownloadAddress(address);
    for (wchar_t c : a)
        if (c < 32 || c == 127) return false;
    for (const wchar_t* scheme : {L"http://", L"https://", L"ftp://", L"sftp://"})
        if (sys::StartsWithNoCase(a, scheme) && a.size() > std::wstring_view(scheme).size()) return true;
    return false;
}

std::vector<std::vector<std::wstring>> AddressGroups(const std::vector<std::wstring>& addresses,
                                                     bool digest) {
    if (digest) return {addresses};
    std::vector<std::vector<std::wstring>> groups;
    for (const std::wstring& a : addresses) groups.push_back({a});
    return groups;
}

}  // namespace download
