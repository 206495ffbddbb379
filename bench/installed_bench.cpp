// How long the rows' installed states take: a catalog of 5000 items, each naming its
// installed copy (a key name, an exact display name or a display name's start), against
// 300 uninstall entries written into the user's registry for the run. It times one look
// (the entries read and indexed) and the states of all 5000 items from it, as a list
// asks for them, each the best of five, and removes its entries again.
//
//   installed_bench.exe        exits with 1 when a look and 5000 states take 100 ms or more
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/wall_clock.h"
#include "catalog/ini_parse.h"
#include "catalog/ini_reader.h"
#include "catalog/installed_look.h"
#include "sys/uninstall_entries.h"

namespace {

const double kMaxSeconds = 0.100;
const int kItems = 5000, kEntries = 300, kRuns = 5;

std::wstring EntryKey(int n) {
    return L"KorvelBench" + std::to_wstring(n);
}

bool WriteEntries() {
    for (int n = 0; n < kEntries; ++n) {
        HKEY key = nullptr;
        std::wstring path = std::wstring(sys::kUninstallKeyPath) + L"\\" + EntryKey(n);
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr))
            return false;
        std::wstring name = L"Korvel 工具 " + std::to_wstring(n) + L" (x64)";
        std::wstring version = std::to_wstring(n % 7) + L"." + std::to_wstring(n % 13) + L".0";
        RegSetValueExW(key, L"DisplayName", 0, REG_SZ, (const BYTE*)name.c_str(),
                       DWORD((name.size() + 1) * 2));
        RegSetValueExW(key, L"DisplayVersion", 0, REG_SZ, (const BYTE*)version.c_str(),
                       DWORD((version.size() + 1) * 2));
        RegCloseKey(key);
    }
    return true;
}

void RemoveEntries() {
    HKEY list = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, sys::kUninstallKeyPath, 0, KEY_WRITE, &list)) return;
    for (int n = 0; n < kEntries; ++n) RegDeleteKeyW(list, EntryKey(n).c_str());
    RegCloseKey(list);
}

// One item in three names its entry by key name, one by its exact display name, one by
// the name's start; the numbers run over twice the entries, so half of them are not installed.
std::string Catalog() {
    std::wstring text = L"[Config]\r\nstate=1\r\n[Type]\r\n1=工具\r\n";
    for (int i = 0; i < kItems; ++i) {
        int n = i % (2 * kEntries);
        std::wstring installed = i % 3 == 0   ? EntryKey(n)
                                 : i % 3 == 1 ? L"name:Korvel 工具 " + std::to_wstring(n) + L" (x64)"
                                              : L"name:korvel 工具 " + std::to_wstring(n) + L" *";
        text += L"[条目 " + std::to_wstring(i) + L"]\r\nType=工具\r\nSoftUrl=http://127.0.0.1:1/" +
                std::to_wstring(i) + L".exe\r\nFile=" + std::to_wstring(i) + L".exe\r\nVersion=3.1." +
                std::to_wstring(i % 5) + L"\r\nInstalled=" + installed + L"\r\n";
    }
    std::string bytes(text.size() * 3, '\0');
    bytes.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &bytes[0], int(bytes.size()),
                                     nullptr, nullptr));
    return "\xEF\xBB\xBF" + bytes;
}

}  // namespace

int main() {
    if (!WriteEntries()) {
        RemoveEntries();
        fprintf(stderr, "could not write the uninstall entries\n");
        return 2;
    }
    catalog::IniSnapshot catalog(std::make_shared<const catalog::IniDoc>(catalog::ParseIni(Catalog())));
    std::vector<std::wstring> titles = catalog.SectionNames();
    double bestLook = 1e9, bestStates = 1e9;
    int installed = 0, updatable = 0;
    for (int run = 0; run < kRuns; ++run) {
        double start = Seconds();
        catalog::LookAgainAtInstalled();
        double looked = Seconds();
        installed = updatable = 0;
        for (const std::wstring& title : titles) {
            catalog::KeyReader read = [&](const wchar_t* key) {
                return std::wstring(catalog.Value(title, key));
            };
            catalog::InstalledState state = catalog::ItemInstalledState(read);
            installed += state.kind == catalog::InstalledState::Kind::Installed;
            updatable += state.kind == catalog::InstalledState::Kind::Updatable;
        }
        double done = Seconds();
        bestLook = std::min(bestLook, looked - start);
        bestStates = std::min(bestStates, done - looked);
    }
    RemoveEntries();
    printf("one look at %d uninstall entries (read and indexed): %.1f ms\n", kEntries, bestLook * 1000);
    printf("states of %d items: %.1f ms (%d installed, %d updatable)\n", kItems, bestStates * 1000, installed,
           updatable);
    double total = bestLook + bestStates;
    printf("together: %.1f ms (goal: under %.0f ms)\n", total * 1000, kMaxSeconds * 1000);
    int expected = 0;
    for (int i = 0; i < kItems; ++i) expected += i % (2 * kEntries) < kEntries;
    bool right = installed + updatable == expected;
    if (!right) printf("expected %d items installed, found %d\n", expected, installed + updatable);
    return total < kMaxSeconds && right ? 0 : 1;
}
