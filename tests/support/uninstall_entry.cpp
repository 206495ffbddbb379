/*
 * Writes an uninstall entry in the chosen root and registry view when constructed, and removes it
 * when destroyed. Empty names or versions write no value, and a failed key creation fails the test
 * and writes nothing.
 */
#include "tests/support/uninstall_entry.h"

#include <gtest/gtest.h>

namespace test {

namespace {

const wchar_t kUninstall[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

void SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
    // The byte count includes the terminating null, so "1.0" gives (3 + 1) × 2 = 8 bytes.
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             DWORD((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

}  // namespace

UninstallEntry::UninstallEntry(HKEY root, REGSAM view, const std::wstring& keyName,
                               const std::wstring& displayName, const std::wstring& version)
    : root_(root), view_(view), keyName_(keyName) {
    HKEY key = nullptr;
    std::wstring path = std::wstring(kUninstall) + L"\\" + keyName;
    LONG created =
        RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr);
    EXPECT_EQ(created, ERROR_SUCCESS);
    if (created != ERROR_SUCCESS) return;
    if (!displayName.empty()) SetText(key, L"DisplayName", displayName);
    if (!version.empty()) SetText(key, L"DisplayVersion", version);
    RegCloseKey(key);
}

UninstallEntry::~UninstallEntry() {
    HKEY list = nullptr;
    // Opening the list in the constructor's view deletes the key from that same view; if opening
    // fails, the destructor leaves the key in place.
    if (RegOpenKeyExW(root_, kUninstall, 0, KEY_WRITE | view_, &list) != ERROR_SUCCESS) return;
    RegDeleteKeyW(list, keyName_.c_str());
    RegCloseKey(list);
}

}  // namespace test
