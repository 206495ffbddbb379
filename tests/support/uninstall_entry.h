// An uninstall entry written into the test prefix's registry for the length of a test,
// where Windows lists installed programs: HKEY_LOCAL_MACHINE in one of its views, or
// HKEY_CURRENT_USER.
#pragma once
#include <windows.h>

#include <string>

namespace test {

class UninstallEntry {
public:
    // view: KEY_WOW64_64KEY, KEY_WOW64_32KEY or 0. An empty version writes no DisplayVersion.
    UninstallEntry(HKEY root, REGSAM view, const std::wstring& keyName, const std::wstring& displayName,
                   const std::wstring& version);
    // The user's own.
    UninstallEntry(const std::wstring& keyName, const std::wstring& displayName, const std::wstring& version)
        : UninstallEntry(HKEY_CURRENT_USER, 0, keyName, displayName, version) {}
    ~UninstallEntry();
    UninstallEntry(const UninstallEntry&) = delete;
    UninstallEntry& operator=(const UninstallEntry&) = delete;

private:
    HKEY root_;
    REGSAM view_;
    std::wstring keyName_;
};

}  // namespace test
