// What an item's Installed and Version say against the uninstall entries: the versions
// compared, the patterns read, the entries matched, and the entries as Windows lists them
// in its three places.
#include "catalog/installed_state.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "catalog/installed_look.h"
#include "sys/gbk.h"
#include "sys/letter_case.h"
#include "sys/uninstall_entries.h"
#include "tests/support/test_support.h"
#include "tests/support/uninstall_entry.h"

namespace catalog {
namespace {

// Maps each order to a word so that an EXPECT_STREQ failure prints a readable name; the default
// branch covers Unknown and any other value.
const char* Name(VersionOrder order) {
    switch (order) {
        case VersionOrder::Lower:
            return "lower";
        case VersionOrder::Same:
            return "same";
        case VersionOrder::Higher:
            return "higher";
        default:
            return "unknown";
    }
}

// Swaps Lower and Higher and leaves Same and Unknown as they are, so a case checked with its
// arguments swapped must give the opposite answer.
VersionOrder Reversed(VersionOrder order) {
    return order == VersionOrder::Lower    ? VersionOrder::Higher
           : order == VersionOrder::Higher ? VersionOrder::Lower
                                           : order;
}

// Parts are compared as numbers: "1.10" against "1.9" compares 10 with 9 and is Higher, and
// "23.01" equals "23.1" because 01 and 1 are the same number. Both 20-digit values exceed the
// 64-bit unsigned range, yet the expected order still follows their numeric size.
TEST(Versions, ComparedPartByPartAsNumbersThenTheirText) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        VersionOrder order;
    } cases[] = {
        {L"1.10", L"1.9", VersionOrder::Higher},
        {L"2.0", L"2.0.0", VersionOrder::Same},
        {L"2.0.1", L"2.0", VersionOrder::Higher},
        {L"1.2.3-beta", L"1.2.3", VersionOrder::Lower},  // a release is above its pre-release
        {L"1.2.3-beta", L"1.2.2", VersionOrder::Higher},
        {L"1.2.3-beta2", L"1.2.3-beta10", VersionOrder::Lower},
        {L"1.2.3-RC1", L"1.2.3 rc1", VersionOrder::Same},
        {L"1.2.3-alpha", L"1.2.3-beta", VersionOrder::Lower},
        {L"23.01", L"23.1", VersionOrder::Same},
        {L"99999999999999999999", L"100000000000000000000", VersionOrder::Lower},
        {L" 10.0.19041.1 ", L"10.0.19041.1", VersionOrder::Same},
        {L"1.0 (x64)", L"1.0 (X64)", VersionOrder::Same},
        {L"3.", L"3.0", VersionOrder::Same},
        {L"v1.0", L"1.0", VersionOrder::Unknown},  // nothing to compare: no guess
        {L"", L"1.0", VersionOrder::Unknown},
        {L"beta", L"beta", VersionOrder::Unknown},
    };
    // Each case is checked in both argument orders, so one row covers a pair and its mirror.
    for (const Case& c : cases) {
        // Passes the pair through sys::ToGbk to get the narrow text that SCOPED_TRACE takes, so a
        // failure names the two versions.
        SCOPED_TRACE(sys::ToGbk(std::wstring(c.a) + L" against " + c.b));
        EXPECT_STREQ(Name(CompareVersions(c.a, c.b)), Name(c.order));
        EXPECT_STREQ(Name(CompareVersions(c.b, c.a)), Name(Reversed(c.order)));
    }
}

// A bare value is a key name, and a "name:" prefix in any letter case marks a display name. A
// single trailing star makes it a display-name prefix; an empty name, a lone star, an inner star,
// a double star, a key path or a blank value is rejected.
TEST(InstalledValue, KeyNameOrDisplayNamePattern) {
    struct Case {
        const wchar_t* value;
        bool valid;
        InstalledPattern::Kind kind;
        const wchar_t* text;
    } cases[] = {
        {L"{23170F69-40C1-2702-2301-000001000000}", true, InstalledPattern::Kind::KeyName,
         L"{23170F69-40C1-2702-2301-000001000000}"},
        {L"7-Zip", true, InstalledPattern::Kind::KeyName, L"7-Zip"},
        {L"name:7-Zip 23.01 (x64)", true, InstalledPattern::Kind::DisplayName, L"7-Zip 23.01 (x64)"},
        {L"NAME:Notepad++*", true, InstalledPattern::Kind::DisplayNamePrefix, L"Notepad++"},
        {L"name:", false},
        {L"name:*", false},
        {L"name:a*b", false},
        {L"name:a**", false},
        {L"Notepad++*", false},  // a pattern without name: would be a guess at a key name
        {L"Software\\7-Zip", false},
        {L"   ", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sys::ToGbk(c.value));
        InstalledPattern pattern;
        // ASSERT stops the test here, so a wrong validity result never goes on to check kind and
        // text.
        ASSERT_EQ(ParseInstalled(c.value, pattern), c.valid);
        // A rejected value promises nothing about kind or text, so those fields are left
        // unchecked.
        if (!c.valid) continue;
        EXPECT_EQ(pattern.kind, c.kind);
        EXPECT_EQ(pattern.text, c.text);
    }
    InstalledPattern pattern;
    // Marks the length boundary: 255 characters are accepted and 256 are rejected.
    EXPECT_TRUE(ParseInstalled(std::wstring(255, L'k'), pattern));
    EXPECT_FALSE(ParseInstalled(std::wstring(256, L'k'), pattern));
}

// Each item's Installed and Version, and the state text they come to.
struct StateCase {
    // The item's Installed value, read with ParseInstalled's rules.
    const wchar_t* installed;
    const wchar_t* version;
    // Expected StateText output; an empty string means the item counts as not installed.
    const wchar_t* text;
};

// Looks up each case in the index and compares the rendered text, tracing the pair so that a
// failure shows which row broke.
void ExpectStates(const InstalledIndex& index, std::initializer_list<StateCase> cases) {
    for (const StateCase& c : cases) {
        SCOPED_TRACE(sys::ToGbk(std::wstring(c.installed) + L" " + c.version));
        EXPECT_EQ(StateText(index.StateOf(c.installed, c.version)), c.text);
    }
}

// An update is offered only when the catalog version is Higher than the installed one. Same,
// Lower, an empty catalog version or an Unknown comparison shows plain installed. For example,
// "7-zip" with "23.1" matches the "7-Zip" key regardless of case and compares Same with 23.01, so
// it is installed, not updatable.
TEST(InstalledValue, StatesFromTheEntriesNamedAndNothingElse) {
    // Each row is a key name, a display name and a display version; sys::LowerLetters is the case
    // folding the index uses for matching.
    InstalledIndex index(
        {
            {L"{AC76BA86-7AD7-1033-7B44-AC0F074E4100}", L"Adobe Acrobat Reader DC", L"23.008.20470"},
            {L"7-Zip", L"7-Zip 23.01 (x64)", L"23.01"},
            {L"Notepad++", L"Notepad++ (64-bit x64)", L"8.6.9"},
            {L"NotepadPlus32", L"Notepad++ (32-bit x86)", L"8.5"},
            {L"Tool", L"某工具", L"1.2.3-beta"},
            {L"NoVersion", L"Quiet Tool", L""},
            {L"Old", L"Über Editor", L"1.9"},
            {L"Ghe", L"ҐРАФІК Pro", L"2.0"},
        },
        sys::LowerLetters);
    ExpectStates(index,
                 {
                     {L"{ac76ba86-7ad7-1033-7b44-ac0f074e4100}", L"23.008.20470", L"已安装 23.008.20470"},
                     {L"7-zip", L"23.1", L"已安装 23.01"},
                     {L"7-Zip", L"24.08", L"可更新 23.01 → 24.08"},
                     {L"7-Zip", L"", L"已安装 23.01"},
                     {L"7-Zip", L"22.0", L"已安装 23.01"},  // newer than the catalog's: nothing to update
                     {L"name:7-ZIP 23.01 (X64)", L"24.08", L"可更新 23.01 → 24.08"},
                     {L"name:7-Zip", L"24.08", L""},  // an exact name is exact
                     {L"name:7-Zip*", L"24.08", L"可更新 23.01 → 24.08"},
                     {L"name:Notepad++*", L"8.6.9", L"已安装 8.6.9"},  // the highest of both copies
                     {L"name:Notepad++ (32*", L"8.6.9", L"可更新 8.5 → 8.6.9"},
                     {L"name:Zip*", L"1", L""},  // a prefix, not a part anywhere
                     {L"Tool", L"1.2.3", L"可更新 1.2.3-beta → 1.2.3"},
                     {L"name:某工具", L"1.2.3-beta", L"已安装 1.2.3-beta"},
                     {L"NoVersion", L"2.0", L"已安装"},  // no version to compare: no update offered
                     {L"name:über editor", L"1.10", L"可更新 1.9 → 1.10"},
                     {L"name:ґрафік pro", L"2.0", L"已安装 2.0"},  // as Windows maps case, Ґ too
                     {L"Acrobat", L"1.0", L""},
                     {L"name:*", L"1.0", L""},
                     {L"", L"1.0", L""},
                 });
    // Checks the kind behind the text directly for each of the three outcomes.
    EXPECT_EQ(index.StateOf(L"7-Zip", L"24.08").kind, InstalledState::Kind::Updatable);
    EXPECT_EQ(index.StateOf(L"7-Zip", L"23.01").kind, InstalledState::Kind::Installed);
    EXPECT_EQ(index.StateOf(L"name:7-Zip", L"1").kind, InstalledState::Kind::NotInstalled);
}

// Linear search with an exact, case-sensitive key comparison; returns nullptr when no entry has
// that key name.
const sys::UninstallEntry* Find(const std::vector<sys::UninstallEntry>& entries,
                                const std::wstring& keyName) {
    for (const sys::UninstallEntry& e : entries)
        if (e.keyName == keyName) return &e;
    return nullptr;
}

// Entries are placed in the 64-bit and 32-bit machine views and in the user's place. They last as
// long as these objects, so the read below sees all four.
TEST(UninstallEntries, ReadFromBothMachineViewsAndTheUser) {
    test::UninstallEntry machine64(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY,
                                   L"{0A1B2C3D-0000-4000-8000-000000000064}", L"Korvel Test Tool (64-bit)",
                                   L"2.0");
    test::UninstallEntry machine32(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"KorvelTest32",
                                   L"Korvel Test Tool 1.9 (32-bit)", L"1.9");
    test::UninstallEntry user(L"KorvelUserTool", L"Korvel 用户工具", L"1.2.3-beta");
    test::UninstallEntry bare(L"KorvelBare", L"", L"");

    // The read also returns whatever else the system lists; only the Korvel names are checked.
    std::vector<sys::UninstallEntry> entries = sys::ReadUninstallEntries();
    const sys::UninstallEntry* found = Find(entries, L"{0A1B2C3D-0000-4000-8000-000000000064}");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->displayName, L"Korvel Test Tool (64-bit)");
    EXPECT_EQ(found->displayVersion, L"2.0");
    ASSERT_TRUE(Find(entries, L"KorvelTest32"));
    EXPECT_EQ(Find(entries, L"KorvelTest32")->displayVersion, L"1.9");
    ASSERT_TRUE(Find(entries, L"KorvelUserTool"));
    EXPECT_EQ(Find(entries, L"KorvelUserTool")->displayName, L"Korvel 用户工具");
    // An entry with an empty display name and version is still listed, with empty fields.
    ASSERT_TRUE(Find(entries, L"KorvelBare"));
    EXPECT_EQ(Find(entries, L"KorvelBare")->displayVersion, L"");

    // Builds the index from the live entries, so matching runs on what the system actually
    // reports.
    InstalledIndex index(entries, sys::LowerLetters);
    ExpectStates(index,
                 {
                     {L"{0a1b2c3d-0000-4000-8000-000000000064}", L"2.0.0", L"已安装 2.0"},
                     {L"KorvelTest32", L"1.10", L"可更新 1.9 → 1.10"},
                     {L"name:Korvel Test Tool 1.9 (32-bit)", L"1.9.0", L"已安装 1.9"},
                     {L"name:korvel test tool*", L"1.10", L"已安装 2.0"},  // both views: the highest counts
                     {L"name:Korvel Test Tool 1*", L"1.10", L"可更新 1.9 → 1.10"},
                     {L"KorvelUserTool", L"1.2.3", L"可更新 1.2.3-beta → 1.2.3"},
                     {L"name:Korvel 用户*", L"1.2.3-beta", L"已安装 1.2.3-beta"},
                     {L"KorvelBare", L"1.0", L"已安装"},
                     {L"KorvelMissing", L"1.0", L""},
                 });
}

// ItemInstalledState reads the item's values through the reader and matches them against entries
// that are kept until LookAgainAtInstalled is called.
TEST(UninstallEntries, ReadOncePerLook) {
    // Answers only the Installed and Version keys, and returns empty text for any other key.
    KeyReader read = [](const wchar_t* key) {
        return std::wstring(key) == L"Installed" ? L"KorvelLater"
               : std::wstring(key) == L"Version" ? L"3.0"
                                                 : L"";
    };
    // Starts a fresh look so that entries cached by an earlier test do not count.
    LookAgainAtInstalled();
    EXPECT_EQ(StateText(ItemInstalledState(read)), L"");
    {
        // The entry exists only inside this block, so the looks before and after it bracket its
        // lifetime.
        test::UninstallEntry later(L"KorvelLater", L"Korvel Later", L"2.5");
        EXPECT_EQ(StateText(ItemInstalledState(read)), L"") << "the entries are read once per look";
        LookAgainAtInstalled();
        // The new look sees version 2.5, which is Lower than 3.0, so an update from 2.5 to 3.0 is
        // offered.
        EXPECT_EQ(StateText(ItemInstalledState(read)), L"可更新 2.5 → 3.0");
    }
    // The entry is gone after the block; a new look finds nothing, and the state goes back to not
    // installed.
    LookAgainAtInstalled();
    EXPECT_EQ(StateText(ItemInstalledState(read)), L"");
}

}  // namespace
}  // namespace catalog
