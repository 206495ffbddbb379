// What an item's Installed and Version keys say against the programs Windows lists as
// installed: "已安装 <version>", "可更新 <installed> → <Version>", or nothing. Only the
// entry the publisher names is the item's installed copy; nothing is matched by a guess.
// No Windows headers: the rules are fuzzed natively.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalog/catalog_rules.h"
#include "sys/uninstall_entries.h"

namespace catalog {

// What an Installed value names: the key name of the uninstall entry, or, after "name:",
// its display name, exactly or, with one trailing "*", as a prefix; letter case aside.
struct InstalledPattern {
    enum class Kind { KeyName, DisplayName, DisplayNamePrefix };
    Kind kind = Kind::KeyName;
    std::wstring text;  // without "name:" and the "*"
};

// False for a value that can be neither: blank, a key name with "\" or "*" or longer than
// the registry allows, "name:" with nothing after it or with a "*" before its end.
bool ParseInstalled(std::wstring_view value, InstalledPattern& out);

// Versions compared part by part as numbers (1.10 is above 1.9, 2.0 is 2.0.0), the text
// after the numbers last: a version without such text is above the same with it
// (1.2.3 above 1.2.3-beta), two texts compare with their digits as numbers
// (beta2 below beta10). Unknown when either has no number to start with.
enum class VersionOrder { Lower, Same, Higher, Unknown };
VersionOrder CompareVersions(std::wstring_view a, std::wstring_view b);

struct InstalledState {
    enum class Kind { NotInstalled, Installed, Updatable };
    Kind kind = Kind::NotInstalled;
    std::wstring installedVersion;  // the entry's DisplayVersion, maybe empty
    std::wstring catalogVersion;    // the item's Version, maybe empty
};

// "已安装 <version>" ("已安装" when the entry gives none), "可更新 <installed> → <Version>",
// or empty.
std::wstring StateText(const InstalledState& state);

// The uninstall entries of one look, indexed so that each item's state costs a few
// look-ups, whatever the number of entries.
class InstalledIndex {
public:
    InstalledIndex() = default;
    // Names are matched with their letters lowered by lower.
    InstalledIndex(std::vector<sys::UninstallEntry> entries, LowerLettersFunction lower);

    // The state of an item with these Installed and Version values. Where several entries
    // match, the highest version among them counts. A value that is no pattern: not installed.
    InstalledState StateOf(std::wstring_view installed, std::wstring_view version) const;

private:
    std::vector<const sys::UninstallEntry*> Matches(const InstalledPattern& pattern) const;

    std::wstring Lowered(std::wstring_view text) const;

    LowerLettersFunction lower_ = nullptr;
    std::vector<sys::UninstallEntry> entries_;
    std::unordered_multimap<std::wstring, size_t> byKeyName_;           // folded key name
    std::unordered_multimap<std::wstring, size_t> byDisplayName_;       // folded display name
    std::vector<std::pair<std::wstring, size_t>> displayNamesInOrder_;  // folded, sorted: prefixes
};

}  // namespace catalog
