// What is installed: versions order like numbers (no two answers for one pair, no
// circle among three), an Installed value read as a pattern is one the index can
// answer, and an item's state comes only from an entry its pattern names.
#include "catalog/catalog_rules.h"
#include "catalog/installed_state.h"
#include "fuzz/fuzz_input.h"

namespace {

using catalog::CompareVersions;
using catalog::VersionOrder;

VersionOrder Reversed(VersionOrder order) {
    return order == VersionOrder::Lower    ? VersionOrder::Higher
           : order == VersionOrder::Higher ? VersionOrder::Lower
                                           : order;
}

// The program lowers with the system's mapping; here ASCII serves.
void LowerAscii(std::wstring& text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c + 32);
}

std::wstring Lowered(std::wstring text) {
    LowerAscii(text);
    return text;
}

bool Numeric(const std::wstring& v) {
    if (v.empty()) return false;
    for (wchar_t c : v)
        if (!(c == L'.' || (c >= L'0' && c <= L'9'))) return false;
    return v.front() != L'.' && v.back() != L'.' && v.find(L"..") == std::wstring::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    std::wstring a = in.Text(24), b = in.Text(24), c = in.Text(24);

    VersionOrder ab = CompareVersions(a, b), bc = CompareVersions(b, c), ac = CompareVersions(a, c);
    FUZZ_CHECK(CompareVersions(b, a) == Reversed(ab));
    VersionOrder aa = CompareVersions(a, a);
    FUZZ_CHECK(aa == VersionOrder::Same || aa == VersionOrder::Unknown);
    if (ab != VersionOrder::Unknown && ab == bc && ab != VersionOrder::Same) FUZZ_CHECK(ac == ab);
    if (ab == VersionOrder::Same && bc == VersionOrder::Same) FUZZ_CHECK(ac == VersionOrder::Same);
    if (Numeric(a)) FUZZ_CHECK(CompareVersions(a, a + L".0") == VersionOrder::Same);

    std::vector<sys::UninstallEntry> entries;
    size_t count = in.Number(6);
    for (size_t i = 0; i < count; ++i) entries.push_back({in.Text(12), in.Text(12), in.Text(12)});
    std::wstring installed = in.Text(16);
    catalog::InstalledIndex index(entries, LowerAscii);
    catalog::InstalledState state = index.StateOf(installed, c);
    catalog::InstalledPattern pattern;
    bool parsed = catalog::ParseInstalled(installed, pattern);
    if (!parsed) FUZZ_CHECK(state.kind == catalog::InstalledState::Kind::NotInstalled);
    if (parsed) FUZZ_CHECK(!pattern.text.empty() && pattern.text.find(L'*') == std::wstring::npos);
    if (state.kind == catalog::InstalledState::Kind::NotInstalled) return 0;
    // Some entry the pattern names gave the state.
    bool named = false;
    for (const sys::UninstallEntry& e : entries) {
        std::wstring want = Lowered(pattern.text);
        std::wstring key = Lowered(e.keyName), name = Lowered(e.displayName);
        bool matches = pattern.kind == catalog::InstalledPattern::Kind::KeyName ? key == want
                       : pattern.kind == catalog::InstalledPattern::Kind::DisplayName
                           ? name == want
                           : name.rfind(want, 0) == 0;
        named |= matches;
    }
    FUZZ_CHECK(named);
    if (state.kind == catalog::InstalledState::Kind::Updatable)
        FUZZ_CHECK(CompareVersions(state.installedVersion, state.catalogVersion) == VersionOrder::Lower);
    return 0;
}
