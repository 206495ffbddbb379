/*
 * Reads and writes registry values by a root number and a backslash path whose last part names the
 * value. Every access goes through InNativeView. On 64-bit Windows, that opens keys in the 64-bit
 * view with file-system redirection off, and keeps registry reflection off on the opened key for
 * that access. Text is exchanged either as UTF-16 or, through sys/gbk.h, as GBK bytes.
 */
#include "sys/registry.h"

#include <cstdlib>
#include <cstring>

#include "sys/gbk.h"
#include "sys/text.h"
#include "sys/system_function.h"
#include "sys/win_handle.h"

namespace sys {

namespace {

HKEY RootKey(int root) {
    switch (root) {
        case kClassesRoot:
            return HKEY_CLASSES_ROOT;
        case kCurrentConfig:
            return HKEY_CURRENT_CONFIG;
        case kCurrentUser:
            return HKEY_CURRENT_USER;
        case kLocalMachine:
            return HKEY_LOCAL_MACHINE;
        case kUsers:
            return HKEY_USERS;
    }
    // A caller with another number is broken; guessing a root would touch foreign values.
    std::abort();
}

struct KeyAndValue {
    std::wstring key;
    std::wstring value;  // empty: the key's default value
};

KeyAndValue SplitPath(std::wstring_view path) {
    size_t slash = path.rfind(L'\\');
    // A path without a backslash is a key read for its default value. "Software\A\" ends in a
    // backslash and also names the default value, while "Software\A\Name" gives key "Software\A"
    // and value "Name".
    if (slash == std::wstring_view::npos) return {std::wstring(path), L""};
    if (slash + 1 == path.size()) return {std::wstring(path.substr(0, slash)), L""};
    return {std::wstring(path.substr(0, slash)), std::wstring(path.substr(slash + 1))};
}

bool IsStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Runs access(view) with the view flag to add to the key rights: on 32-bit Windows
// the plain registry; on 64-bit Windows the 64-bit view with file-system redirection
// off, and nothing at all when redirection cannot be switched off.
template <typename Access>
void InNativeView(Access access) {
    if (!IsNative64()) {
        access(REGSAM(0));
        return;
    }
    void* previous = nullptr;
    // Where redirection cannot be switched off, access never runs, so a read finds nothing and a
    // write reports false.
    if (!DisableFsRedirection(&previous)) return;
    access(REGSAM(KEY_WOW64_64KEY));
    RevertFsRedirection(previous);
}

// Reflection off on one key for the length of one access, on 64-bit Windows only.
class ReflectionOff {
public:
    // view is zero only off 64-bit Windows, which makes the key null and skips both calls.
    ReflectionOff(HKEY key, REGSAM view) : key_(view ? key : nullptr) {
        if (key_) DisableReflection(key_);
    }
    ~ReflectionOff() {
        if (key_) EnableReflection(key_);
    }
    ReflectionOff(const ReflectionOff&) = delete;
    ReflectionOff& operator=(const ReflectionOff&) = delete;

private:
    HKEY key_;
};

struct StoredValue {
    DWORD type = REG_NONE;
    std::string data;  // as stored: UTF-16 for string types
};

StoredValue Query(HKEY key, const std::wstring& name) {
    DWORD type = REG_NONE, size = 0;
    // The first call only learns the type and size; the second fills a buffer of that size.
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    std::string data(size, '\0');
    if (size > 0 && RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data[0]),
                                     &size) != ERROR_SUCCESS)
        return {};
    // The second call may report fewer bytes than the first, so the data is cut to what it wrote.
    data.resize(size);
    return {type, data};
}

StoredValue ReadStored(int root, std::wstring_view path) {
    HKEY rootKey = RootKey(root);
    KeyAndValue where = SplitPath(path);
    StoredValue out;
    InNativeView([&](REGSAM view) {
        RegKey key;
        // In the 64-bit view only query rights are asked for, alongside the view flag.
        REGSAM rights = view ? (view | KEY_QUERY_VALUE) : KEY_READ;
        if (RegOpenKeyExW(rootKey, where.key.c_str(), 0, rights, key.out()) != ERROR_SUCCESS) return;
        ReflectionOff reflectionOff(key.get(), view);
        out = Query(key.get(), where.value);
    });
    return out;
}

std::wstring Utf16Of(const std::string& data) {
    // An odd trailing byte is dropped: 7 bytes give 3 characters.
    std::wstring text(data.size() / 2, L'\0');
    if (!text.empty()) memcpy(&text[0], data.data(), text.size() * sizeof(wchar_t));
    return text;
}

bool SetValue(int root, std::wstring_view keyPath, std::wstring_view valueName, DWORD type, const void* data,
              size_t size) {
    HKEY rootKey = RootKey(root);
    std::wstring path(keyPath), name(valueName);
    bool ok = false;
    InNativeView([&](REGSAM view) {
        REGSAM rights = KEY_READ | KEY_WRITE | view;
        RegKey base, key;
        if (RegOpenKeyExW(rootKey, L"", 0, rights, base.out()) != ERROR_SUCCESS) return;
        // RegCreateKeyExW opens the key when it exists and creates it otherwise, so a write needs
        // no separate existence check.
        if (RegCreateKeyExW(base.get(), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, rights, nullptr,
                            key.out(), nullptr) != ERROR_SUCCESS)
            return;
        ReflectionOff reflectionOff(key.get(), view);
        ok = RegSetValueExW(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), (DWORD)size) ==
             ERROR_SUCCESS;
    });
    return ok;
}

// The registry stores a zero after string data whose next character in memory is
// zero; a non-zero character there keeps the data exactly as given.
bool SetString(int root, std::wstring_view keyPath, std::wstring_view valueName, DWORD type,
               std::wstring_view text) {
    std::wstring buf(text);
    buf.push_back(L'\xFFFF');
    // The size counts only the text, never the sentinel.
    return SetValue(root, keyPath, valueName, type, buf.data(), text.size() * sizeof(wchar_t));
}

}  // namespace

std::string ReadRegistryBytes(int root, std::wstring_view path) {
    StoredValue v = ReadStored(root, path);
    // String values come back converted to GBK; values of any other type come back as their stored
    // bytes.
    return IsStringType(v.type) ? sys::ToGbk(Utf16Of(v.data)) : v.data;
}

std::wstring ReadRegistryText(int root, std::wstring_view path) {
    StoredValue v = ReadStored(root, path);
    if (IsStringType(v.type)) {
        std::wstring text = Utf16Of(v.data);
        // Text ends at its first zero, so a REG_MULTI_SZ value yields only its first string.
        return text.substr(0, text.find(L'\0'));
    }
    // Non-string data is read as GBK bytes up to its first zero byte.
    return sys::FromGbk(std::string_view(v.data).substr(0, v.data.find('\0')));
}

bool WriteRegistryValue(int root, std::wstring_view keyPath, std::wstring_view valueName,
                        std::string_view data, DWORD type, bool typeGiven, bool raw) {
    // With no type given, the data is written as REG_SZ.
    if (!typeGiven) type = REG_SZ;
    std::string prepared(data);
    // Unless raw, a zero byte is appended, so "abc" goes on as four bytes.
    if (!raw) prepared.push_back('\0');
    if (!IsStringType(type))
        return SetValue(root, keyPath, valueName, type, prepared.data(), prepared.size());
    // String types are converted from GBK to UTF-16 before storing.
    return SetString(root, keyPath, valueName, type, sys::FromGbk(prepared));
}

bool WriteRegistryText(int root, std::wstring_view keyPath, std::wstring_view valueName,
                       std::wstring_view text) {
    return SetString(root, keyPath, valueName, REG_SZ, text);
}

bool IsNative64() {
    SYSTEM_INFO info = {};
    GetNativeSystemInfo(&info);
    // GetNativeSystemInfo reports the machine's own processor even to a 32-bit process under
    // WOW64. So this holds for 64-bit Windows however the program is built.
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64 ||
           info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

bool DisableFsRedirection(void** previous) {
    using Fn = BOOL(WINAPI*)(PVOID*);
    auto disable = SystemFunction<Fn>(L"kernel32.dll", "Wow64DisableWow64FsRedirection");
    // False where the function is not available or the call fails; previous receives the state
    // that RevertFsRedirection restores.
    return disable && disable(previous);
}

bool RevertFsRedirection(void* previous) {
    using Fn = BOOL(WINAPI*)(PVOID);
    auto revert = SystemFunction<Fn>(L"kernel32.dll", "Wow64RevertWow64FsRedirection");
    return revert && revert(previous);
}

bool DisableReflection(HKEY key) {
    using Fn = LONG(WINAPI*)(HKEY);
    auto disable = SystemFunction<Fn>(L"advapi32.dll", "RegDisableReflectionKey");
    return disable && disable(key) == ERROR_SUCCESS;
}

bool EnableReflection(HKEY key) {
    using Fn = LONG(WINAPI*)(HKEY);
    auto enable = SystemFunction<Fn>(L"advapi32.dll", "RegEnableReflectionKey");
    return enable && enable(key) == ERROR_SUCCESS;
}

}  // namespace sys
