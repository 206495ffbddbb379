/*
 * Catalog rules that need no window: matching a start-up password against "|"-separated
 * alternatives, mapping an item's Icon value to a built-in picture, checking an item's download
 * addresses and multi-task listing, building a row's description, keeping an item's picture file
 * inside the work directory, and wording a fetch failure. The item rules read keys only through
 * the KeyReader they are handed, and no function keeps state between calls.
 */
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
        // On the last alternative bar is npos, so bar - start wraps and substr takes the rest of
        // the text. For stored "abc|Def" and entered "def", "abc" fails, start becomes 4, and
        // "Def" matches once both are upper-cased.
        std::wstring part = stored.substr(start, bar - start);
        // An empty alternative ("abc|") lets no empty entry in.
        if (!part.empty() && sys::AsciiUpper(part) == want) return true;
        if (bar == std::wstring::npos) return false;
        start = bar + 1;
    }
}

BuiltInPicture BuiltInPictureFor(const std::wstring& icon) {
    // The numbers must match exactly, while "XP" and "Info" match in any letter case.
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

bool ListedInMultiTaskMode(const KeyReader& read) {
    std::wstring icon = read(L"Icon");
    // A blank Icon falls back to ICONUrl, so an item with no Icon and ICONUrl "info" is also left
    // out.
    std::wstring shown = sys::Trim(icon).empty() ? read(L"ICONUrl") : icon;
    return !sys::EqualsNoCase(shown, L"Info");
}

// An item that gives no date or size shows no empty caption for it.
std::wstring RowDescription(const KeyReader& read, bool hasAddress) {
    if (!hasAddress) return read(L"describe") + L"\r\n" + read(L"describe1");
    std::wstring facts;
    std::wstring time = sys::Trim(read(L"Time")), size = sys::Trim(read(L"Bit"));
    if (!time.empty()) facts = L"更新日期:" + time;
    // The two spaces go only between both facts: Bit "5MB" without a Time gives just "大小:5MB".
    if (!size.empty()) facts += (facts.empty() ? L"" : L"  ") + std::wstring(L"大小:") + size;
    return read(L"describe") + L"\r\n" + facts;
}

std::wstring IconFilePath(const std::wstring& workDirectory, const std::wstring& title) {
    if (title.empty() || title == L"." || title == L"..") return {};
    // Control characters, separators and wildcards would make the title a path or an invalid name.
    for (wchar_t c : title)
        if (c < 32 || wcschr(L"\\/:*?\"<>|", c)) return {};
    std::wstring name = title + L".ico";
    if (sys::IsDeviceFileName(name)) return {};  // "LPT1" would write the picture to a port
    return sys::JoinPath(workDirectory, name);
}

std::wstring FetchFailureText(FetchFailure failure, unsigned status, unsigned long error) {
    switch (failure) {
        case FetchFailure::None:
            return L"服务器返回的内容不是系统列表";
        case FetchFailure::NotAnAddress:
            return L"找不到列表文件";
        case FetchFailure::Status:
            return L"服务器返回状态码 " + std::to_wstring(status);
        case FetchFailure::CannotConnect:
            return L"无法连接到服务器";
        case FetchFailure::ProxyRefused:
            return L"代理服务器拒绝连接";
        case FetchFailure::TimedOut:
            return L"连接超时";
        case FetchFailure::Certificate:
            return L"服务器证书无效";
        case FetchFailure::Downgrade:
            return L"服务器要求改用不加密的 http 地址,已拒绝";
        case FetchFailure::Broken:
            return L"连接中断";
        case FetchFailure::TooLarge:
            return L"列表文件过大";
        case FetchFailure::Other:
        case FetchFailure::Aborted:
            break;
    }
    // Other and Aborted fall through here, and an error of 0 gives the bare text without a number.
    return error ? L"网络错误 " + std::to_wstring(error) : L"网络错误";
}

}  // namespace catalog
