// WinINet loads at its first call (sys/system_dlls.cpp): its functions are called
// through the delay-loading stubs, which a dllimport declaration would bypass.
#define DECLSPEC_IMPORT
#include "kqcatalog/catalog_file.h"

#include <windows.h>
#include <wininet.h>

#include "catalog/catalog_rules.h"
#include "catalog/http_get.h"
#include "catalog/ini_file.h"
#include "catalog/ini_reader.h"
#include "kqcatalog/console.h"
#include "sys/digest.h"
#include "sys/file_bytes.h"
#include "sys/text.h"
#include "sys/win_handle.h"

namespace tool {

const wchar_t* const kAddressKeys[4] = {L"SoftUrl", L"x64SoftUrl", L"x86SoftUrl", L"NT5SoftUrl"};

namespace {

struct InternetHandle {
    HINTERNET handle = nullptr;
    ~InternetHandle() {
        if (handle) InternetCloseHandle(handle);
    }
};

std::wstring ErrorText(DWORD error) {
    return L"错误 " + std::to_wstring(error);
}

}  // namespace

std::wstring ReadSource(const std::wstring& where, std::string& bytes, bool* tooLarge) {
    const wchar_t kTooLarge[] = L"大于 64 MiB,程序不会接受";
    if (tooLarge) *tooLarge = false;
    if (sys::FileExists(where)) {
        WIN32_FILE_ATTRIBUTE_DATA info;
        if (GetFileAttributesExW(where.c_str(), GetFileExInfoStandard, &info) &&
            (info.nFileSizeHigh != 0 || info.nFileSizeLow > catalog::kMaxBodyBytes)) {
            if (tooLarge) *tooLarge = true;
            return kTooLarge;
        }
        bytes = sys::ReadFileBytes(where, catalog::kMaxBodyBytes);
        if (bytes.empty() && sys::FileHasBytes(where)) return L"无法读取 " + where;
        return {};
    }
    catalog::FetchResult fetched = catalog::HttpFetch(where);
    if (fetched.failure == catalog::FetchFailure::NotAnAddress) return L"找不到文件 " + where;
    if (fetched.failure == catalog::FetchFailure::TooLarge) {
        if (tooLarge) *tooLarge = true;
        return kTooLarge;
    }
    if (fetched.failure != catalog::FetchFailure::None)
        return catalog::FetchFailureText(fetched.failure, fetched.status, fetched.error) + L":" + where;
    bytes = std::move(fetched.body);
    return {};
}

bool ReadCatalogFile(const std::wstring& path, std::string& bytes) {
    if (!sys::FileExists(path)) {
        Err(L"找不到目录文件 " + path);
        return false;
    }
    std::wstring unread = ReadSource(path, bytes);
    if (!unread.empty()) Err(L"无法读取目录:" + unread);
    return unread.empty();
}

std::wstring WriteWhole(const std::wstring& path, const std::string& bytes) {
    if (sys::WriteFileBytes(path, bytes)) return {};
    return L"无法写入 " + path + L"(" + ErrorText(GetLastError()) + L")";
}

std::wstring Decoded(const catalog::IniDoc& doc, catalog::IniSpan span) {
    return catalog::DecodeIni(doc.Text(span), doc.encoding);
}

std::vector<const catalog::IniSection*> ItemSections(const catalog::IniDoc& doc) {
    std::vector<const catalog::IniSection*> items;
    for (const catalog::IniSection& s : doc.sections) {
        std::wstring name = Decoded(doc, s.name);
        if (sys::EqualsNoCase(name, L"Config") || sys::EqualsNoCase(name, L"Type")) continue;
        if (doc.FindSection(doc.Text(s.name)) == &s) items.push_back(&s);
    }
    return items;
}

std::wstring Read(const catalog::IniDoc& doc, const catalog::IniSection& section, const wchar_t* key) {
    return catalog::ReadValueIn(doc, Decoded(doc, section.name), key);
}

std::wstring MeasureAddress(const std::wstring& url, Measured& out) {
    InternetHandle internet{InternetOpenW(L"kqcatalog", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0)};
    if (!internet.handle) return ErrorText(GetLastError());
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI |
                  INTERNET_FLAG_NO_COOKIES |
                  (sys::StartsWithNoCase(url, L"ftp://") ? INTERNET_FLAG_PASSIVE : 0);
    InternetHandle request{InternetOpenUrlW(internet.handle, url.c_str(), nullptr, 0, flags, 0)};
    if (!request.handle) return L"无法打开(" + ErrorText(GetLastError()) + L")";
    if (!sys::StartsWithNoCase(url, L"ftp://")) {
        DWORD status = 0, size = sizeof status;
        if (!HttpQueryInfoW(request.handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                            nullptr) ||
            status < 200 || status > 299)
            return L"服务器返回状态码 " + std::to_wstring(status);
    }
    sys::Sha256 hash;
    out.bytes = 0;
    static char buffer[256 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!InternetReadFile(request.handle, buffer, sizeof buffer, &got))
            return L"下载中断(" + ErrorText(GetLastError()) + L")";
        if (got == 0) break;
        hash.Add(buffer, got);
        out.bytes += got;
    }
    out.sha256 = sys::HexOf(hash.Finish());
    return {};
}

std::wstring MeasureFile(const std::wstring& path, Measured& out) {
    sys::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return L"无法读取 " + path + L"(" + ErrorText(GetLastError()) + L")";
    sys::Sha256 hash;
    out.bytes = 0;
    static char buffer[256 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr))
            return L"无法读取 " + path + L"(" + ErrorText(GetLastError()) + L")";
        if (got == 0) break;
        hash.Add(buffer, got);
        out.bytes += got;
    }
    out.sha256 = sys::HexOf(hash.Finish());
    return {};
}

}  // namespace tool
