/*
 * Keeps one shared index of the uninstall entries, built from a fresh read and swapped in under a
 * lock, and answers item states and the updatable titles from it. Look hands out the current
 * index, and the first call builds one. A caller keeps its own shared_ptr, so a swap in the middle
 * of a query leaves the index it is using alive. ItemInstalledState reads an item's Installed and
 * Version keys through a KeyReader, and UpdatableTitles walks the current catalog with such
 * readers.
 */
#include "catalog/installed_look.h"

#include <memory>
#include <set>

#include "catalog/catalog_loader.h"
#include "catalog/ini_reader.h"
#include "sys/letter_case.h"
#include "sys/lock.h"
#include "sys/text.h"
#include "sys/uninstall_entries.h"

namespace catalog {

namespace {

sys::CriticalSection& LookLock() {
    static sys::CriticalSection lock;
    return lock;
}

std::shared_ptr<const InstalledIndex>& LastLook() {
    static std::shared_ptr<const InstalledIndex> look;
    return look;
}

std::shared_ptr<const InstalledIndex> Look() {
    {
        sys::Lock lock(LookLock());
        if (LastLook()) return LastLook();
    }
    // Called without the lock held, because LookAgainAtInstalled takes the same lock for its swap.
    LookAgainAtInstalled();
    sys::Lock lock(LookLock());
    return LastLook();
}

}  // namespace

void LookAgainAtInstalled() {
    // The entries are read and indexed before the lock is taken, so callers of Look wait only for
    // the pointer swap, not for the read.
    auto look = std::make_shared<const InstalledIndex>(sys::ReadUninstallEntries(), sys::LowerLetters);
    sys::Lock lock(LookLock());
    LastLook() = std::move(look);
}

InstalledState ItemInstalledState(const KeyReader& read) {
    std::wstring installed = read(L"Installed");
    if (installed.empty()) return {};  // most items: no look needed
    return Look()->StateOf(installed, read(L"Version"));
}

std::vector<std::wstring> UpdatableTitles() {
    IniSnapshot catalog(CurrentCatalog().doc);
    std::set<std::wstring> categories;
    for (const std::wstring& name : catalog.SectionValues(L"Type")) categories.insert(sys::AsciiUpper(name));
    std::vector<std::wstring> titles;
    for (const std::wstring& title : catalog.SectionNames()) {
        KeyReader read = [&](const wchar_t* key) { return std::wstring(catalog.Value(title, key)); };
        // Only what the multi-task list can show: a tick nobody can see downloads nothing by surprise.
        if (!categories.count(sys::AsciiUpper(read(L"Type"))) || !ListedInMultiTaskMode(read)) continue;
        if (ItemInstalledState(read).kind == InstalledState::Kind::Updatable) titles.push_back(title);
    }
    return titles;
}

}  // namespace catalog
