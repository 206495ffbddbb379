// WinINet loads at its first call (sys/system_dlls.cpp): its functions are called
// through the delay-loading stubs, which a dllimport declaration would bypass.
#define DECLSPEC_IMPORT
#include "kqcatalog/catalog_file.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "catalog/address_keys.h"
#include "catalog/catalog_rules.h"
#include "catalog/http_get.h"
#include "catalog/ini_file.h"
#include "catalog/ini_reader.h"
#include "download/messages.h"
#include "download/target_paths.h"
#include "kqcatalog/console.h"
#include "sys/digest.h"
#include "sys/file_bytes.h"
#include "sys/os_identity.h"
#include "sys/text.h"
#include "sys/win_handle.h"

namespace tool {

namespace {

// Closes the handle when it leaves scope. In MeasureAddress the request is declared after the
// session, so every early return closes the request before the session.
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

// A path naming an existing file is read from the disk. Anything else goes to HttpFetch, whose
// NotAnAddress answer becomes "file not found", so a misspelt local path is reported as missing
// rather than as a network failure.
std::wstring ReadSource(const std::wstring& where, std::string& bytes, bool* tooLarge) {
    const wchar_t kTooLarge[] = L"大于 64 MiB,程序不会接受";
    if (tooLarge) *tooLarge = false;
    if (sys::FileExists(where)) {
        WIN32_FILE_ATTRIBUTE_DATA info;
        // The size is checked before reading so that a file over kMaxBodyBytes is refused outright
        // instead of being read in part. A nonzero high word already means 4 GiB or more. If the
        // attributes cannot be read, the read goes ahead.
        if (GetFileAttributesExW(where.c_str(), GetFileExInfoStandard, &info) &&
            (info.nFileSizeHigh != 0 || info.nFileSizeLow > catalog::kMaxBodyBytes)) {
            if (tooLarge) *tooLarge = true;
            return kTooLarge;
        }
        bytes = sys::ReadFileBytes(where, catalog::kMaxBodyBytes);
        // An empty result counts as a failure only when the file has bytes, so an empty file comes
        // back as success with empty bytes.
        if (bytes.empty() && sys::FileHasBytes(where)) return L"无法读取 " + where;
        return {};
    }
    catalog::FetchResult fetched = catalog::HttpFetch(where);
    if (fetched.failure == catalog::FetchFailure::NotAnAddress) return L"找不到文件 " + where;
    if (fetched.failure == catalog::FetchFailure::TooLarge) {
        if (tooLarge) *tooLarge = true;
        return kTooLarge;
    }
    // Any other failure is described from its kind, HTTP status and system error, followed by the
    // address.
    if (fetched.failure != catalog::FetchFailure::None)
        return catalog::FetchFailureText(fetched.failure, fetched.status, fetched.error) + L":" + where;
    bytes = std::move(fetched.body);
    return {};
}

bool ReadCatalogFile(const std::wstring& path, std::string& bytes) {
    // Checked here so a missing file gets its own message; otherwise ReadSource would go on to try
    // the path as an address.
    if (!sys::FileExists(path)) {
        Err(L"找不到目录文件 " + path);
        return false;
    }
    // tooLarge is not asked for, because for a rewriting command an oversized file is just one
    // more reason it cannot be read.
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

// A section is kept only when FindSection returns it for its own name, that is, when it is the
// first of that name; later repeats are left out. Config and Type are skipped without regard to
// letter case.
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

std::vector<Address> AddressesOf(const catalog::IniDoc& doc, const catalog::IniSection& section,
                                 const wchar_t* addressKey) {
    std::vector<Address> out;
    for (int n = 1; n <= 9; ++n) {
        // Key 1 is the bare key, and 2 to 9 get a "_n" suffix: for SoftUrl the keys are SoftUrl,
        // SoftUrl_2 … SoftUrl_9. Blank values are dropped, so a gap such as a missing SoftUrl_3
        // does not end the scan.
        std::wstring key = n == 1 ? std::wstring(addressKey) : addressKey + (L"_" + std::to_wstring(n));
        std::wstring url = sys::Trim(Read(doc, section, key.c_str()));
        if (!url.empty()) out.push_back({key, url});
    }
    return out;
}

std::wstring FolderFileOf(const catalog::IniDoc& doc, const catalog::IniSection& section,
                          const wchar_t* addressKey, const std::wstring& folder, std::wstring& why) {
    // Only base address keys with a value are counted, not backups. With exactly one, the saved
    // name is File. Otherwise each address key's file is named by the last path segment of its own
    // address.
    int keys = 0;
    for (const catalog::AddressKey& k : catalog::kAddressKeys)
        if (!sys::Trim(Read(doc, section, k.address)).empty()) ++keys;
    std::wstring name;
    if (keys == 1) {
        name = sys::Trim(Read(doc, section, L"File"));
        why = L"缺少 File";
    } else {
        std::wstring url = sys::Trim(Read(doc, section, addressKey));
        url = url.substr(0, url.find_first_of(L"?#"));
        size_t slash = url.find_last_of(L'/');
        if (slash != std::wstring::npos) name = url.substr(slash + 1);
        why = std::wstring(addressKey) + L" 的地址末尾没有文件名";
    }
    if (name.empty()) return {};
    // A name that IsConfinedFileValue refuses replaces the reason and yields no path.
    if (!download::IsConfinedFileValue(name)) {
        why = download::kUnsafeFileCause;
        return {};
    }
    return download::TargetPath(folder, name);
}

// starts_ holds the offset at which each line begins, starting with 0. For a CR LF pair the index
// first steps past the CR, so the pair opens one line, not two. For "a\r\nb\nc" the starts are 0,
// 3 and 5.
LineNumbers::LineNumbers(const std::string& bytes) {
    starts_.push_back(0);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        if (bytes[i] == '\r' || bytes[i] == '\n') starts_.push_back(uint32_t(i + 1));
    }
}

unsigned LineNumbers::At(uint32_t offset) const {
    return unsigned(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin());
}

unsigned KeyLine(const catalog::IniDoc& doc, const LineNumbers& lines, const catalog::IniSection& section,
                 const wchar_t* key) {
    std::wstring name = key;
    // The key is narrowed to bytes one character at a time for FindKey. When no line carries the
    // key, the line of the section's header is used instead.
    const catalog::IniLine* line = doc.FindKey(section, std::string(name.begin(), name.end()));
    return lines.At(line ? line->begin : doc.lines[section.header].begin);
}

std::wstring EncodingChange(const catalog::IniDoc& before, const std::string& after) {
    // The edited bytes are parsed only to learn which encoding the program would choose for them.
    // The refusal names the direction of the change, GBK to UTF-8 or the reverse.
    catalog::IniDoc edited = catalog::ParseIni(after);
    // ASCII alone reads the same in both.
    bool ascii = std::all_of(after.begin(), after.end(), [](char c) { return (unsigned char)c < 0x80; });
    if (edited.encoding == before.encoding || ascii) return {};
    return before.encoding == catalog::IniEncoding::Gbk
               ? L"这次修改会让程序把文件当作 UTF-8 读(原本读作 GBK),其中的中文会变成另外的文字;"
                 L"已拒绝。请先把文件存为带 BOM 的 UTF-8,或改正其中不是 GBK 的字节"
               : L"这次修改会让程序把文件当作 GBK 读(原本读作 UTF-8),其中的中文会变成另外的文字;"
                 L"已拒绝。请把文件存为带 BOM 的 UTF-8";
}

namespace {

// A copy of a download, in the temporary folder, deleted when done with.
class TemporaryCopy {
public:
    // With 0 as its number, GetTempFileNameW creates the empty file itself; CreateFileW then
    // reopens it with no sharing. If either step fails, file_ stays empty and every Add returns
    // false. If only the open fails, the destructor still deletes the file.
    TemporaryCopy() {
        wchar_t folder[MAX_PATH] = {}, name[MAX_PATH] = {};
        if (GetTempPathW(MAX_PATH, folder) && GetTempFileNameW(folder, L"kqc", 0, name)) path_ = name;
        if (!path_.empty())
            file_.reset(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY, nullptr));
    }
    // The handle is closed first, because a file still open without sharing cannot be deleted.
    ~TemporaryCopy() {
        file_.reset();
        if (!path_.empty()) DeleteFileW(path_.c_str());
    }
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;

    // False once a write failed: the copy is then of no use.
    bool Add(const char* bytes, DWORD n) {
        DWORD written = 0;
        // A failed or short write closes the handle, and from then on every Add returns false.
        if (file_ && !(WriteFile(file_.get(), bytes, n, &written, nullptr) && written == n)) file_.reset();
        return bool(file_);
    }
    // The copy's version; empty when it could not be written whole.
    std::wstring Version() {
        // The handle is closed before the version resource is read through the path, because it
        // was opened without sharing. After this, a second call returns empty.
        if (!file_) return {};
        file_.reset();
        return FileVersionOf(path_);
    }

private:
    std::wstring path_;
    sys::FileHandle file_;
};

// A "1, 2, 3, 0" version as 1.2.3.0; blanks around it removed.
std::wstring VersionText(std::wstring text) {
    text = sys::Trim(text);
    std::wstring out;
    // Spaces are skipped only right after a comma; any others are kept, so "1 ,2" gives "1 .2".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L',') {
            out += L'.';
            while (i + 1 < text.size() && text[i + 1] == L' ') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::wstring FileVersionOf(const std::wstring& path) {
    sys::FileVersionResource resource(path);
    for (const wchar_t* name : {L"ProductVersion", L"FileVersion"}) {
        std::wstring version = VersionText(resource.Text(name));
        if (!version.empty()) return version;
    }
    return resource.ProductNumbers();
}

std::wstring MeasureAddress(const std::wstring& url, Measured& out) {
    // Uses the system's preconfigured proxy settings. The flags force a fresh download that is not
    // written to the cache, with no dialogs and no cookies; ftp addresses use passive mode.
    InternetHandle internet{InternetOpenW(L"kqcatalog", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0)};
    if (!internet.handle) return ErrorText(GetLastError());
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI |
                  INTERNET_FLAG_NO_COOKIES |
                  (sys::StartsWithNoCase(url, L"ftp://") ? INTERNET_FLAG_PASSIVE : 0);
    InternetHandle request{InternetOpenUrlW(internet.handle, url.c_str(), nullptr, 0, flags, 0)};
    if (!request.handle) return L"无法打开(" + ErrorText(GetLastError()) + L")";
    // Only non-ftp answers have an HTTP status. A failed status query leaves status at 0, which is
    // then reported as status code 0.
    if (!sys::StartsWithNoCase(url, L"ftp://")) {
        DWORD status = 0, size = sizeof status;
        if (!HttpQueryInfoW(request.handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                            nullptr) ||
            status < 200 || status > 299)
            return L"服务器返回状态码 " + std::to_wstring(status);
    }
    sys::Sha256 hash;
    out.bytes = 0;
    std::unique_ptr<TemporaryCopy> copy;  // of a program: only those have a version resource
    // The 256 KiB buffer is static, so it stays off the stack and is shared by every call of this
    // function.
    static char buffer[256 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!InternetReadFile(request.handle, buffer, sizeof buffer, &got))
            return L"下载中断(" + ErrorText(GetLastError()) + L")";
        if (got == 0) break;
        // Only the first block is tested for the "MZ" that opens a Windows program. A download
        // that does not start with it gets no copy and no version.
        if (out.bytes == 0 && got >= 2 && buffer[0] == 'M' && buffer[1] == 'Z')
            copy = std::make_unique<TemporaryCopy>();
        // A failed copy is dropped without ending the measurement: the digest and size still come
        // out, and only the version stays empty.
        if (copy && !copy->Add(buffer, got)) copy.reset();
        hash.Add(buffer, got);
        out.bytes += got;
    }
    // On the error returns above, sha256 and version are left as they were, while bytes holds what
    // had been counted so far.
    out.sha256 = sys::HexOf(hash.Finish());
    if (copy) out.version = copy->Version();
    return {};
}

std::wstring MeasureFile(const std::wstring& path, Measured& out) {
    // Others may still read the file while it is hashed, and the sequential-scan flag suits the
    // single front-to-back pass.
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
    out.version = FileVersionOf(path);
    return {};
}

}  // namespace tool
