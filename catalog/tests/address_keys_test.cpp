// The address keys of an item: which one the running Windows takes, its fallback to
// SoftUrl and its backups.
#include "catalog/address_keys.h"

#include <windows.h>

#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "sys/gbk.h"
#include "sys/os_identity.h"
#include "tests/support/test_support.h"

namespace {

using Catalog = std::map<std::wstring, std::wstring>;

// Reads from an item's keys and remembers which keys were asked for.
struct ItemReader {
    // The item's keys and values; a key not in the map reads as an empty string.
    Catalog keys;
    // Every key the reader was asked for, in order and with repeats, so a test can check how many
    // reads a choice took.
    std::vector<std::wstring> asked;
    // The returned reader captures this, so the ItemReader must outlive every use of it.
    catalog::UrlReader reader() {
        return [this](const std::wstring& key) {
            asked.push_back(key);
            auto it = keys.find(key);
            return it == keys.end() ? std::wstring() : it->second;
        };
    }
};

// A 64-bit system takes x64SoftUrl whatever the version. On 32-bit, versions from 6.1 up (10.0,
// 11.0.1, 6.4) take x86SoftUrl, while 6.0, 5.1, "6." and an empty text take NT5SoftUrl.
TEST(UrlChoice, KeyFollowsBitnessThenVersion) {
    struct Case {
        bool is64;
        const wchar_t* version;
        const wchar_t* key;
    } cases[] = {
        {true, L"5.1.2600.5512", L"x64SoftUrl"},
        {true, L"", L"x64SoftUrl"},
        {true, L"10.0.19041.1", L"x64SoftUrl"},
        {false, L"10.0.19041.1", L"x86SoftUrl"},
        {false, L"11.0.1", L"x86SoftUrl"},
        {false, L"6.1.7601.17514", L"x86SoftUrl"},
        {false, L"6.2.9200", L"x86SoftUrl"},
        {false, L"6.3.9600", L"x86SoftUrl"},
        {false, L"6.4", L"x86SoftUrl"},
        {false, L"6.0.6002.18005", L"NT5SoftUrl"},
        {false, L"5.1.2600.5512", L"NT5SoftUrl"},
        {false, L"", L"NT5SoftUrl"},
        {false, L"6.", L"NT5SoftUrl"},
        {false, L"1.0", L"NT5SoftUrl"},
        {false, L"6.10", L"x86SoftUrl"},  // only the first three characters count
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE takes narrow text, so the version goes through ToGbk to name the failing
        // case.
        SCOPED_TRACE(sys::ToGbk(c.version) + (c.is64 ? " 64-bit" : " 32-bit"));
        EXPECT_STREQ(catalog::UrlKeyFor(c.is64, c.version), c.key);
    }
}

// The reads field is 1 when the chosen key holds non-blank text and 2 when SoftUrl was read after
// it. In the all-blank case SoftUrl's "   " comes back unchanged, not empty.
TEST(UrlChoice, BlankValueFallsBackToSoftUrlAndNothingIsTrimmed) {
    struct Case {
        Catalog keys;
        std::wstring expected;
        size_t reads;
    } cases[] = {
        {{{L"x64SoftUrl", L" http://a/x64.iso "}, {L"SoftUrl", L"http://a/any"}}, L" http://a/x64.iso ", 1},
        {{{L"x64SoftUrl", L" \t\r\n"}, {L"SoftUrl", L" http://a/any"}}, L" http://a/any", 2},
        {{{L"SoftUrl", L"http://a/any"}, {L"x86SoftUrl", L"http://a/x86"}}, L"http://a/any", 2},
        {{{L"x64SoftUrl", L"  "}, {L"SoftUrl", L"   "}}, L"   ", 2},
        {{}, L"", 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(sys::ToGbk(c.expected));
        ItemReader item{c.keys, {}};
        EXPECT_EQ(catalog::ReadUrlOrFallback(L"x64SoftUrl", item.reader()), c.expected);
        // ASSERT rather than EXPECT, so the indexing of asked below never runs past its end.
        ASSERT_EQ(item.asked.size(), c.reads);
        EXPECT_EQ(item.asked[0], L"x64SoftUrl");
        if (c.reads == 2) {
            EXPECT_EQ(item.asked[1], L"SoftUrl");
        }
    }
}

// The chosen key's backups go with it, whatever other keys hold.
TEST(UrlChoice, BackupsAreTheChosenKeysNumberedOnes) {
    ItemReader item{{{L"x64SoftUrl", L"http://a/x64"},
                     {L"x64SoftUrl_2", L"http://b/x64"},
                     {L"x64SoftUrl_3", L" "},  // blank: left out
                     {L"x64SoftUrl_5", L" http://c/x64 "},
                     {L"x64SoftUrl_9", L"http://d/x64"},
                     {L"x64SoftUrl_10", L"http://e/x64"},  // beyond _9
                     {L"SoftUrl_2", L"http://b/any"}},
                    {}};
    EXPECT_EQ(catalog::BackupUrls(L"x64SoftUrl", item.reader()),
              (std::vector<std::wstring>{L"http://b/x64", L" http://c/x64 ", L"http://d/x64"}));
    EXPECT_EQ(catalog::BackupUrls(L"SoftUrl", item.reader()), (std::vector<std::wstring>{L"http://b/any"}));
    // The item has no x86SoftUrl and no SoftUrl, so the fallback still names SoftUrl but with an
    // empty address.
    catalog::ChosenUrl chosen = catalog::ChooseUrl(L"x86SoftUrl", item.reader());
    EXPECT_EQ(chosen.key, L"SoftUrl");
    EXPECT_EQ(chosen.url, L"");
}

// This gives the full path of a file in the system directory, for example ...\cmd.exe.
std::wstring SystemFile(const wchar_t* name) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system) + L"\\" + name;
}

// The prefix's bitness decides: x64SoftUrl on 64-bit Windows; on 32-bit Windows the
// command interpreter's version picks x86SoftUrl or NT5SoftUrl (Wine's cmd.exe has no
// version, so a 32-bit prefix counts as older).
TEST(UrlChoice, AddressFollowsTheBitnessOfWindows) {
    EXPECT_EQ(sys::IsWow64System(), test::OnWow64());
    EXPECT_EQ(sys::SystemDriveRoot(), L"C:\\");
    // On a 32-bit prefix, the expected key follows cmd.exe's file version, which is the same rule
    // the code under test applies.
    bool nt61 = sys::IsNt61OrLaterVersion(sys::ReadFileVersionText(SystemFile(L"cmd.exe")));
    const wchar_t* key = test::OnWow64() ? L"x64SoftUrl" : nt61 ? L"x86SoftUrl" : L"NT5SoftUrl";

    ItemReader item{
        {{L"x64SoftUrl", L"x64"}, {L"x86SoftUrl", L"x86"}, {L"NT5SoftUrl", L"nt5"}, {L"SoftUrl", L"any"}},
        {}};
    catalog::ChosenUrl chosen = catalog::ResolveDownloadKey(item.reader());
    EXPECT_EQ(chosen.url, item.keys[key]);
    EXPECT_EQ(chosen.key, key);
    // A non-blank chosen key is read exactly once, with no fallback read.
    EXPECT_EQ(item.asked, (std::vector<std::wstring>{key}));
    // Blanking the chosen key makes the next resolve fall back to SoftUrl.
    item.keys[key] = L" ";
    chosen = catalog::ResolveDownloadKey(item.reader());
    EXPECT_EQ(chosen.url, L"any");
    EXPECT_EQ(chosen.key, L"SoftUrl");
}

}  // namespace
