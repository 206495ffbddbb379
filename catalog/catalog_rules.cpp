#include "catalog/catalog_rules.h"

#include <cwchar>

#include "sys/file_names.h"
#include "sys/text.h"

namespace catalog {

const wchar_t kDefaultCatalogAddress[] = L"https://catalog.korvelquillbox.com/ZovVuo/Softv2.html";

bool CheckStartupPassword(const std::wstring& stored, const std::wstring& entered) {
    std::wstring want = sys::AsciiUpper(entered);
    size_t start = 0;
    for (;;) {
        size_t bar = stored.find(L'|', start);
        std::wstring part = stored.substr(start, bar - start);
        // An empty alternative ("abc|") lets no empty entry in.
        if (!part.empty() && sys::AsciiUpper(part) == want) return true;
        if (bar == std::wstring::npos) return false;
        start = bar + 1;
    }
}

BuiltInPicture BuiltInPictureFor(const std::wstring& icon) {
    if (icon == L"7") return BuiltInPicture::Win7;
    if (sys::EqualsNoCase(icon, L"XP")) return BuiltInPicture::WinXp;
    if (icon == L"10") return BuiltInPicture::Win10;
    if (icon == L"11") return BuiltInPicture::Win11;
    if (sys::EqualsNoCase(icon, L"Info")) return BuiltInPicture::Info;
    return BuiltInPicture::Default;
}

bool HasDownloadAddress(const KeyReader& read) {
    for (const wchar_t* key : {L"SoftUrl", L"x64SoftUrl", L"x86SoftUrl", L"NT5SoftUrl"})
        if (!sys::Trim(read(key)).empty()) return true;
    return false;
}

std::wstring RowDescription(const KeyReader& read, bool hasAddress) {
    if (hasAddress) return read(L"describe") + L"\r\n更新日期:" + read(L"Time") + L"  大小:" + read(L"Bit");
    return read(L"describe") + L"\r\n" + read(L"describe1");
}

std::wstring IconFilePath(const std::wstring& workDirectory, const std::wstring& title) {
    if (title.empty() || title == L"." || title == L"..") return {};
    for (wchar_t c : title)
        if (c < 32 || wcschr(L"\\/:*?\"<>|", c)) return {};
    std::wstring name = title + L".ico";
    if (sys::IsDeviceFileName(name)) return {};  // "LPT1" would write the picture to a port
    return workDirectory + L"\\" + name;
}

}  // namespace catalog
