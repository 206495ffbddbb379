/*
 * Parses an item's Installed value into a key-name, display-name or display-name-prefix pattern,
 * compares version strings part by part as numbers, and builds the text a list shows for a state.
 * InstalledIndex lowers names once with the function it is given. It keeps hash multimaps for
 * exact key and display names and a sorted vector for prefix scans. StateOf parses the pattern,
 * gathers the matching entries, picks the best version among them and compares it with the
 * catalog's Version.
 */
#include "catalog/installed_state.h"

#include <algorithm>
#include <iterator>

#include "catalog/catalog_rules.h"
#include "sys/text.h"

namespace catalog {

namespace {

const wchar_t kNamePrefix[] = L"name:";
// The longest key name the registry allows.
const size_t kMaxKeyName = 255;

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// A run of digits as a number of any size: without its leading zeros, a longer run is larger.
int CompareNumbers(std::wstring_view a, std::wstring_view b) {
    while (!a.empty() && a[0] == L'0') a.remove_prefix(1);
    while (!b.empty() && b[0] == L'0') b.remove_prefix(1);
    // Leading zeros are already stripped, so a shorter run is smaller: "007" against "10" compares
    // "7" with "10" and gives -1. Two runs of only zeros both become empty and compare equal.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

struct VersionParts {
    std::vector<std::wstring_view> numbers;
    std::wstring_view rest;  // the text after the numbers, without the signs that lead into it
};

// Trims characters up to the space, then takes dot-separated digit runs. " 1.10.3-beta2 " gives
// numbers {1, 10, 3} and rest "beta2". The views point into v, so they live only as long as the
// caller's string.
VersionParts Split(std::wstring_view v) {
    size_t start = 0, end = v.size();
    while (start < end && v[start] <= L' ') ++start;
    while (end > start && v[end - 1] <= L' ') --end;
    v = v.substr(start, end - start);
    VersionParts parts;
    size_t at = 0;
    while (at < v.size() && IsDigit(v[at])) {
        size_t from = at;
        while (at < v.size() && IsDigit(v[at])) ++at;
        parts.numbers.push_back(v.substr(from, at - from));
        // A dot continues the numbers only when a digit follows it. "1.x" stops after 1, and the
        // dot is skipped below as a separator, leaving rest "x".
        if (at + 1 < v.size() && v[at] == L'.' && IsDigit(v[at + 1]))
            ++at;
        else
            break;
    }
    // Separators are dropped, so "1.2-beta", "1.2 beta" and "1.2_beta" all have rest "beta".
    while (at < v.size() &&
           (v[at] <= L' ' || v[at] == L'.' || v[at] == L'-' || v[at] == L'_' || v[at] == L'+'))
        ++at;
    parts.rest = v.substr(at);
    return parts;
}

bool HasNumbers(std::wstring_view version) {
    return !Split(version).numbers.empty();
}

// Two texts after the numbers: digits as numbers, letters without regard to case.
int CompareRest(std::wstring_view a, std::wstring_view b) {
    // An empty rest ranks above a non-empty one: "" against "beta" gives 1, so 1.2.3 is above
    // 1.2.3-beta.
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : a.empty() ? 1 : -1;
    std::wstring x = sys::AsciiUpper(a), y = sys::AsciiUpper(b);  // a version's text is ASCII
    size_t i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        if (IsDigit(x[i]) && IsDigit(y[j])) {
            size_t si = i, sj = j;
            while (i < x.size() && IsDigit(x[i])) ++i;
            while (j < y.size() && IsDigit(y[j])) ++j;
            // "BETA2" against "BETA10": the letters match through BETA, then the runs "2" and "10"
            // give -1.
            int order = CompareNumbers(std::wstring_view(x).substr(si, i - si),
                                       std::wstring_view(y).substr(sj, j - sj));
            if (order) return order;
            continue;
        }
        if (x[i] != y[j]) return x[i] < y[j] ? -1 : 1;
        ++i, ++j;
    }
    // When one text is the start of the other, the longer one is higher: "RC1A" against "RC1"
    // gives 1.
    if (i < x.size()) return 1;
    if (j < y.size()) return -1;
    return 0;
}

VersionOrder OrderOf(int order) {
    return order < 0 ? VersionOrder::Lower : order > 0 ? VersionOrder::Higher : VersionOrder::Same;
}

}  // namespace

bool ParseInstalled(std::wstring_view value, InstalledPattern& out) {
    std::wstring text = sys::Trim(value);
    if (text.empty()) return false;
    if (!sys::StartsWithNoCase(text, kNamePrefix)) {
        if (text.size() > kMaxKeyName || text.find_first_of(L"\\*") != std::wstring::npos) return false;
        out = {InstalledPattern::Kind::KeyName, text};
        return true;
    }
    // The prefix's length without its terminator, 5. The check above ignores case, so "NAME:" is
    // accepted too.
    std::wstring name = text.substr(std::size(kNamePrefix) - 1);
    size_t star = name.find(L'*');
    if (star == std::wstring::npos) {
        if (name.empty()) return false;
        out = {InstalledPattern::Kind::DisplayName, name};
        return true;
    }
    // The star must be last and not first. "name:*" and "name:Foo*Bar" are rejected; "name:Foo*"
    // becomes the prefix "Foo".
    if (star + 1 != name.size() || star == 0) return false;
    name.pop_back();
    out = {InstalledPattern::Kind::DisplayNamePrefix, name};
    return true;
}

VersionOrder CompareVersions(std::wstring_view a, std::wstring_view b) {
    VersionParts x = Split(a), y = Split(b);
    if (x.numbers.empty() || y.numbers.empty()) return VersionOrder::Unknown;
    size_t n = std::max(x.numbers.size(), y.numbers.size());
    for (size_t i = 0; i < n; ++i) {
        // A missing part is a zero: 2.0 is 2.0.0.
        std::wstring_view p = i < x.numbers.size() ? x.numbers[i] : L"0";
        std::wstring_view q = i < y.numbers.size() ? y.numbers[i] : L"0";
        // The first part that differs decides, before the rest is looked at.
        if (int order = CompareNumbers(p, q)) return OrderOf(order);
    }
    // Reached only when every number matches. "1.2" against "1.2.0-rc1" pads to equal numbers,
    // then "" against "rc1" gives Higher.
    return OrderOf(CompareRest(x.rest, y.rest));
}

std::wstring StateText(const InstalledState& state) {
    switch (state.kind) {
        case InstalledState::Kind::Installed:
            return state.installedVersion.empty() ? L"已安装" : L"已安装 " + state.installedVersion;
        case InstalledState::Kind::Updatable:
            return L"可更新 " + state.installedVersion + L" → " + state.catalogVersion;
        default:
            return {};
    }
}

InstalledIndex::InstalledIndex(std::vector<sys::UninstallEntry> entries, LowerLettersFunction lower)
    : lower_(lower), entries_(std::move(entries)) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Every entry is indexed by key name; only entries with a display name go into the two
        // display-name indexes.
        byKeyName_.emplace(Lowered(entries_[i].keyName), i);
        if (entries_[i].displayName.empty()) continue;
        std::wstring name = Lowered(entries_[i].displayName);
        byDisplayName_.emplace(name, i);
        displayNamesInOrder_.emplace_back(std::move(name), i);
    }
    // Pairs sort by lowered name, so all names that share a prefix end up next to each other.
    std::sort(displayNamesInOrder_.begin(), displayNamesInOrder_.end());
}

std::wstring InstalledIndex::Lowered(std::wstring_view text) const {
    std::wstring lowered(text);
    // An index made by the default constructor has no function and matches names exactly as given.
    if (lower_) lower_(lowered);
    return lowered;
}

std::vector<const sys::UninstallEntry*> InstalledIndex::Matches(const InstalledPattern& pattern) const {
    std::vector<const sys::UninstallEntry*> found;
    std::wstring folded = Lowered(pattern.text);
    if (pattern.kind == InstalledPattern::Kind::DisplayNamePrefix) {
        // The pair (folded, 0) sorts no later than any pair whose name starts with folded, so the
        // scan begins at the first such name and stops at the first that does not share it.
        auto it = std::lower_bound(displayNamesInOrder_.begin(), displayNamesInOrder_.end(),
                                   std::make_pair(folded, size_t(0)));
        for (; it != displayNamesInOrder_.end() && it->first.compare(0, folded.size(), folded) == 0; ++it)
            found.push_back(&entries_[it->second]);
        return found;
    }
    const auto& index = pattern.kind == InstalledPattern::Kind::KeyName ? byKeyName_ : byDisplayName_;
    // Several entries may share one name, and each of them is a match.
    auto range = index.equal_range(folded);
    for (auto it = range.first; it != range.second; ++it) found.push_back(&entries_[it->second]);
    return found;
}

InstalledState InstalledIndex::StateOf(std::wstring_view installed, std::wstring_view version) const {
    InstalledState state;
    InstalledPattern pattern;
    if (!ParseInstalled(installed, pattern)) return state;
    std::vector<const sys::UninstallEntry*> found = Matches(pattern);
    if (found.empty()) return state;
    const sys::UninstallEntry* best = found[0];
    // An entry whose version can be compared wins over one whose version cannot.
    for (const sys::UninstallEntry* entry : found)
        if (HasNumbers(best->displayVersion)
                ? CompareVersions(entry->displayVersion, best->displayVersion) == VersionOrder::Higher
                : HasNumbers(entry->displayVersion))
            best = entry;
    state.installedVersion = sys::Trim(best->displayVersion);
    state.catalogVersion = sys::Trim(version);
    // Only Lower marks an update. Unknown, for instance an empty DisplayVersion, counts as
    // installed: installed "1.9" against catalog "1.10" is Lower and so Updatable.
    bool older = CompareVersions(state.installedVersion, state.catalogVersion) == VersionOrder::Lower;
    state.kind = older ? InstalledState::Kind::Updatable : InstalledState::Kind::Installed;
    return state;
}

}  // namespace catalog
