// The programs Windows lists as installed: the entries under
// Software\Microsoft\Windows\CurrentVersion\Uninstall that "Programs and Features" shows.
// The entry itself is plain data, so the rules that match it need no Windows headers.
#pragma once
#include <string>
#include <vector>

namespace sys {

extern const wchar_t kUninstallKeyPath[];

struct UninstallEntry {
    std::wstring keyName;  // the entry's own key under kUninstallKeyPath: "{GUID}" or a name
    std::wstring displayName;
    std::wstring displayVersion;
};

// Every entry of HKEY_LOCAL_MACHINE's 64-bit view, its 32-bit view and
// HKEY_CURRENT_USER, in that order (on 32-bit Windows the machine has one view). An
// entry without a DisplayName or DisplayVersion has those empty; a list that cannot be
// opened gives nothing.
std::vector<UninstallEntry> ReadUninstallEntries();

}  // namespace sys
