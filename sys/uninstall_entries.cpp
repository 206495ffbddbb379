/*
 * Lists the installed programs that Windows records under the Uninstall key, giving each entry's
 * subkey name, display name and display version. ReadEntries opens the list in one registry view,
 * walks its subkeys by index, and reads two text values from each through TextValue, appending to
 * a shared vector. ReadUninstallEntries calls it once for each machine view and then for the
 * current user.
 */
#include "sys/uninstall_entries.h"

#include <windows.h>

#include "sys/registry.h"
#include "sys/win_handle.h"

namespace sys {

const wchar_t kUninstallKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

namespace {

// A text value of the key; empty when it is missing or not text.
std::wstring TextValue(HKEY key, const wchar_t* name) {
    DWORD type = REG_NONE, size = 0;
    // The first query asks only for the type and the size in bytes, so the buffer can be sized
    // before the data is read.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    // A value of 0 or 1 byte cannot hold a character, so it counts as missing.
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size < sizeof(wchar_t)) return {};
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&text[0]), &size) !=
        ERROR_SUCCESS)
        return {};
    // The second call writes back the byte count it actually stored.
    text.resize(size / sizeof(wchar_t));
    // A stored string may or may not end in a zero, so the text is cut at the first zero. For
    // example, "abc" plus its zero is 8 bytes, which is 4 characters and gives "abc".
    return text.substr(0, text.find(L'\0'));
}

void ReadEntries(HKEY root, REGSAM view, std::vector<UninstallEntry>& out) {
    RegKey list;
    if (RegOpenKeyExW(root, kUninstallKeyPath, 0, KEY_ENUMERATE_SUB_KEYS | view, list.out()) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];  // the longest key name the registry allows, and its zero
        DWORD length = 256;
        LONG status = RegEnumKeyExW(list.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
        // A name longer than the buffer skips only that index; the walk goes on with the next one.
        if (status == ERROR_MORE_DATA) continue;
        // ERROR_NO_MORE_ITEMS, or any other failure, ends the walk.
        if (status != ERROR_SUCCESS) break;
        UninstallEntry entry;
        entry.keyName.assign(name, length);
        RegKey key;
        // An entry whose key cannot be opened is still kept, with empty display fields.
        if (RegOpenKeyExW(list.get(), name, 0, KEY_QUERY_VALUE | view, key.out()) == ERROR_SUCCESS) {
            entry.displayName = TextValue(key.get(), L"DisplayName");
            entry.displayVersion = TextValue(key.get(), L"DisplayVersion");
        }
        out.push_back(std::move(entry));
    }
}

}  // namespace

std::vector<UninstallEntry> ReadUninstallEntries() {
    std::vector<UninstallEntry> entries;
    if (IsNative64()) {
        ReadEntries(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, entries);
        ReadEntries(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, entries);
    } else {
        ReadEntries(HKEY_LOCAL_MACHINE, 0, entries);
    }
    ReadEntries(HKEY_CURRENT_USER, 0, entries);
    return entries;
}

}  // namespace sys
