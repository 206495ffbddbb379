#include "catalog/ini_file.h"

#include <windows.h>

#include <type_traits>

#include <vector>

#include "catalog/ini_freshness.h"
#include "sys/file_names.h"
#include "sys/gbk.h"
#include "sys/lock.h"
#include "sys/text.h"
#include "sys/win_handle.h"

namespace catalog {

namespace {

const size_t kCachedFiles = 16;

ULONGLONG ToUlong(FILETIME t) {
    return ((ULONGLONG)t.dwHighDateTime << 32) | t.dwLowDateTime;
}

ULONGLONG Now() {
    FILETIME t;
    GetSystemTimeAsFileTime(&t);
    return ToUlong(t);
}

struct Entry {
    std::wstring key;  // upper-cased full path
    KeptParse kept;
    unsigned lastUse = 0;
    std::shared_ptr<const IniDoc> doc;
};

// Parsed files by path. The loader thread and the UI thread read at once; a parse is
// immutable once made, so callers use it outside the lock.
struct Cache {
    sys::CriticalSection lock;      // guards entries and clock
    sys::CriticalSection fileLock;  // one file read or edit at a time: no read sees half a write
    std::vector<Entry> entries;
    unsigned clock = 0;
};

// Never destroyed: a thread may still read while the process exits.
Cache& TheCache() {
    static Cache* cache = new Cache;
    return *cache;
}

std::wstring CacheKey(const std::wstring& fullPath) {
    std::wstring key = fullPath;
    if (!key.empty()) CharUpperBuffW(&key[0], (DWORD)key.size());
    return key;
}

void Forget(const std::wstring& key) {
    Cache& cache = TheCache();
    sys::Lock lock(cache.lock);
    for (size_t i = 0; i < cache.entries.size(); ++i) {
        if (cache.entries[i].key == key) {
            cache.entries.erase(cache.entries.begin() + i);
            return;
        }
    }
}

void Remember(Entry entry) {
    Cache& cache = TheCache();
    sys::Lock lock(cache.lock);
    entry.lastUse = ++cache.clock;
    for (auto& e : cache.entries) {
        if (e.key == entry.key) {
            e = std::move(entry);
            return;
        }
    }
    if (cache.entries.size() >= kCachedFiles) {
        size_t oldest = 0;
        for (size_t i = 1; i < cache.entries.size(); ++i)
            if (cache.entries[i].lastUse < cache.entries[oldest].lastUse) oldest = i;
        cache.entries.erase(cache.entries.begin() + oldest);
    }
    cache.entries.push_back(std::move(entry));
}

std::shared_ptr<const IniDoc> Lookup(const std::wstring& key, const FileStamp& stamp, ULONGLONG now) {
    Cache& cache = TheCache();
    sys::Lock lock(cache.lock);
    for (auto& e : cache.entries) {
        if (e.key != key) continue;
        if (!KeptParseStands(e.kept, stamp, now)) return nullptr;
        e.lastUse = ++cache.clock;
        return e.doc;
    }
    return nullptr;
}

bool ReadWhole(const std::wstring& path, std::string& out) {
    sys::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return false;
    DWORD high = 0;
    DWORD low = GetFileSize(file.get(), &high);
    if (high != 0 || low > 0x7FFFFFFF) return false;  // no INI file is that large
    out.assign(low, '\0');
    DWORD total = 0;
    while (total < low) {
        DWORD got = 0;
        if (!ReadFile(file.get(), &out[total], low - total, &got, nullptr)) return false;
        if (got == 0) break;
        total += got;
    }
    out.resize(total);
    return true;
}

// Writes the bytes over the file's content, creating it when missing.
bool WriteWhole(const std::wstring& path, const std::string& bytes) {
    sys::FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD put = 0;
    if (!bytes.empty() &&
        (!WriteFile(file.get(), bytes.data(), (DWORD)bytes.size(), &put, nullptr) || put != bytes.size()))
        return false;
    return SetEndOfFile(file.get()) != FALSE;
}

const std::shared_ptr<const IniDoc>& EmptyDoc() {
    static const std::shared_ptr<const IniDoc> empty = std::make_shared<const IniDoc>();
    return empty;
}

}  // namespace

std::wstring IniFullPath(const std::wstring& file) {
    if (file.find_first_of(L"\\/:") == std::wstring::npos) {
        wchar_t dir[MAX_PATH];
        UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
        return sys::JoinPath(std::wstring(dir, n < MAX_PATH ? n : 0), file);
    }
    DWORD n = GetFullPathNameW(file.c_str(), 0, nullptr, nullptr);
    if (n == 0) return file;
    std::wstring out(n, L'\0');
    n = GetFullPathNameW(file.c_str(), n, &out[0], nullptr);
    out.resize(n < out.size() ? n : 0);
    return out.empty() ? file : out;
}

std::shared_ptr<const IniDoc> LoadIni(const std::wstring& fullPath) {
    std::wstring key = CacheKey(fullPath);
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExW(fullPath.c_str(), GetFileExInfoStandard, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Forget(key);
        return EmptyDoc();
    }
    FileStamp stamp;
    stamp.size = ((ULONGLONG)info.nFileSizeHigh << 32) | info.nFileSizeLow;
    stamp.written = ToUlong(info.ftLastWriteTime);
    ULONGLONG now = Now();
    if (auto doc = Lookup(key, stamp, now)) return doc;

    // The size and time are those from before the read: a change made during the
    // read shows as a newer time at the next call.
    std::string bytes;
    {
        sys::Lock lock(TheCache().fileLock);
        if (!ReadWhole(fullPath, bytes)) return EmptyDoc();
    }
    Entry entry;
    entry.key = key;
    entry.kept.stamp = stamp;
    entry.kept.readAt = now;
    entry.doc = std::make_shared<const IniDoc>(ParseIni(std::move(bytes)));
    auto doc = entry.doc;
    Remember(std::move(entry));
    return doc;
}

bool EditIni(const std::wstring& fullPath, const std::function<bool(const IniDoc&, std::string& out)>& edit) {
    Cache& cache = TheCache();
    sys::Lock lock(cache.fileLock);
    DWORD attributes = GetFileAttributesW(fullPath.c_str());
    bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    std::string bytes;
    if (exists && !ReadWhole(fullPath, bytes)) return false;
    IniDoc doc = ParseIni(bytes);
    std::string out;
    if (!edit(doc, out)) return false;
    if (out == bytes) return true;  // nothing to change, nothing to create

    // Through a temporary file, so a full disk leaves the old file whole. Another
    // program that holds the file open can keep it from being replaced; then it is
    // written over in place, as the profile functions do.
    std::wstring temp = fullPath + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    bool ok = WriteWhole(temp, out) && MoveFileExW(temp.c_str(), fullPath.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!ok) {
        DeleteFileW(temp.c_str());
        if (!WriteWhole(fullPath, out)) return false;
    }
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    if (exists && (attributes & kept) != FILE_ATTRIBUTE_ARCHIVE)
        SetFileAttributesW(fullPath.c_str(), attributes & kept);
    Forget(CacheKey(fullPath));
    return true;
}

namespace {

// Plain ASCII reads and writes the same in both encodings: most names and values are,
// and they skip the code page.
template <typename Char>
bool IsAscii(std::basic_string_view<Char> text) {
    for (Char c : text)
        if (static_cast<std::make_unsigned_t<Char>>(c) >= 0x80) return false;
    return true;
}

}  // namespace

size_t DecodeIni(std::string_view bytes, IniEncoding encoding, wchar_t* out) {
    if (IsAscii(bytes)) {
        for (size_t i = 0; i < bytes.size(); ++i) out[i] = (wchar_t)bytes[i];
        return bytes.size();
    }
    if (encoding == IniEncoding::Gbk) return sys::FromGbk(bytes, out);
    // A byte gives at most one character.
    return MultiByteToWideChar(CP_UTF8, 0, bytes.data(), (int)bytes.size(), out, (int)bytes.size());
}

std::wstring DecodeIni(std::string_view bytes, IniEncoding encoding) {
    std::wstring out(bytes.size(), L'\0');
    out.resize(DecodeIni(bytes, encoding, &out[0]));
    return out;
}

bool EncodeIni(std::wstring_view text, IniEncoding encoding, std::string& out) {
    out.clear();
    if (IsAscii(text)) {
        out.assign(text.begin(), text.end());
        return true;
    }
    UINT codePage = encoding == IniEncoding::Gbk ? 936 : CP_UTF8;
    out.resize(3 * text.size());  // a character takes at most three bytes in either
    int n = WideCharToMultiByte(codePage, 0, text.data(), (int)text.size(), &out[0], (int)out.size(), nullptr,
                                nullptr);
    if (n <= 0) return false;
    out.resize(n);
    // A character without a form in the code page comes back as "?" or a look-alike.
    return DecodeIni(out, encoding) == text;
}

}  // namespace catalog
