/*
 * Checks the startup rules one at a time, without a window. These rules cover the caption taken
 * from a branding record, the UI mode taken from a setting, the catalog address taken from the
 * command line, reading a branding record from a file or from an embedded copy, which catalog key
 * is in force, and the arguments used for branding. Most tests are tables of cases, and each
 * expectation streams its input so that a failure names the case.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "app/branding.h"
#include "app/startup_rules.h"
#include "sys/gbk.h"
#include "sys/text.h"
#include "tests/support/test_support.h"

namespace app {
namespace {

// An absent record gives the full default name; a present record whose caption is empty or only
// blanks gives the short name.
TEST(Startup, CaptionFollowsTheBrandingRecord) {
    struct Case {
        bool present;
        const wchar_t* caption;
        const wchar_t* expected;
    } cases[] = {
        {false, L"Ignored", L"KorvelQuillbox"},
        {true, L"", L"Quillbox"},
        {true, L" \t ", L"Quillbox"},
        {true, L" 我的下载站 ", L" 我的下载站 "},  // used as given, blanks and all
    };
    for (const Case& c : cases) {
        BrandingRecord b{c.present, c.caption, L""};
        EXPECT_EQ(CaptionFor(b), c.expected) << c.caption;
    }
}

TEST(Startup, UiModeTakesTheFirstCharacterOfUiType) {
    struct Case {
        const wchar_t* value;
        UiMode mode;
    } cases[] = {{L"2", kUiModeMulti}, {L"20", kUiModeMulti}, {L"1", kUiModeSingle},
                 {L"", kUiModeSingle}, {L"x", kUiModeSingle}, {L"12", kUiModeSingle}};
    // Only the first character counts, so "20" selects multi-task and "12" selects single; empty
    // or any other text selects single.
    for (const Case& c : cases) EXPECT_EQ(UiModeFromSetting(c.value), c.mode) << c.value;
}

// The option is matched regardless of case, whether it is quoted as a whole or only its value is;
// an empty value or a missing slash gives no address.
TEST(Startup, CatalogAddressComesFromTheCatalogOption) {
    struct Case {
        const wchar_t* line;
        const wchar_t* address;
    } cases[] = {
        {L"KorvelQuillbox.exe", L""},
        {L"KorvelQuillbox.exe /catalog:http://127.0.0.1:8080/Softv2.html",
         L"http://127.0.0.1:8080/Softv2.html"},
        {L"\"C:\\Program Files\\K\\KorvelQuillbox.exe\" \"/CATALOG:C:\\My Files\\cat.ini\"",
         L"C:\\My Files\\cat.ini"},
        {L"KorvelQuillbox.exe /catalog:\"D:\\a b\\c.ini\" /other", L"D:\\a b\\c.ini"},
        {L"KorvelQuillbox.exe /catalog:", L""},
        {L"KorvelQuillbox.exe catalog:x", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(CatalogAddressArgument(c.line), c.address) << c.line;
}

TEST(Startup, BrandingRecordIsTheFileBesideTheProgram) {
    test::ScratchDir dir;
    // With no branding.ini in the folder, the record is absent.
    EXPECT_FALSE(ReadBrandingRecord(dir.path(), "").present);

    // The record is written in GBK, and both the caption and the catalog address are read back
    // from it.
    std::string ini =
        sys::ToGbk(L"[Branding]\r\nCaption=某某装机站\r\nCatalogAddress=D:\\cat\\Soft.html\r\n");
    ASSERT_TRUE(test::WriteFileBytes(dir / L"branding.ini", ini));
    BrandingRecord b = ReadBrandingRecord(dir.path(), "");
    EXPECT_TRUE(b.present);
    EXPECT_EQ(b.caption, L"某某装机站");
    EXPECT_EQ(b.catalogAddress, L"D:\\cat\\Soft.html");

    // Saved by Notepad as UTF-8, with or without its mark: the caption as written.
    for (std::string mark : {"", "\xEF\xBB\xBF"}) {
        ASSERT_TRUE(
            test::WriteFileBytes(dir / L"branding.ini", mark + u8"[Branding]\r\nCaption=示例UTF8\r\n"));
        EXPECT_EQ(CaptionFor(ReadBrandingRecord(dir.path(), "")), L"示例UTF8") << mark.size();
    }

    // An empty file still counts as present, so the caption becomes the short default rather than
    // the full one.
    ASSERT_TRUE(test::WriteFileBytes(dir / L"branding.ini", ""));  // a blank record still brands
    b = ReadBrandingRecord(dir.path(), "");
    EXPECT_TRUE(b.present);
    EXPECT_EQ(CaptionFor(b), L"Quillbox");
}

// A record carried inside the program is the record: a branding.ini beside it changes nothing.
TEST(Startup, AnEmbeddedRecordWinsOverTheFileBesideTheProgram) {
    test::ScratchDir dir;
    ASSERT_TRUE(test::WriteFileBytes(
        dir / L"branding.ini",
        "[Branding]\r\nCaption=Loose\r\nCatalogAddress=http://loose/\r\nCatalogKey=LOOSE\r\n"));
    // The second argument is the embedded record; when it is given, the loose file's address and
    // key are ignored, and the embedded key is trimmed, so " KEY " becomes "KEY".
    BrandingRecord b =
        ReadBrandingRecord(dir.path(), sys::ToGbk(L"[Branding]\r\nCaption=内置品牌\r\nCatalogKey= KEY \r\n"));
    EXPECT_TRUE(b.present);
    EXPECT_TRUE(b.embedded);
    EXPECT_EQ(b.caption, L"内置品牌");
    EXPECT_EQ(b.catalogAddress, L"");
    EXPECT_EQ(b.catalogKey, L"KEY");
}

// A loose branding.ini can add a key to a build without one, never take the build's away.
TEST(Startup, TheCatalogKeyInForce) {
    struct Case {
        bool present, embedded;
        const wchar_t* recordKey;
        const wchar_t* buildKey;
        const wchar_t* expected;
    } cases[] = {
        {false, false, L"", L"", L""},          {false, false, L"", L"BUILD", L"BUILD"},
        {true, false, L"LOOSE", L"", L"LOOSE"}, {true, false, L"LOOSE", L"BUILD", L"BUILD"},
        {true, false, L"", L"BUILD", L"BUILD"}, {true, true, L"INSIDE", L"BUILD", L"INSIDE"},
        {true, true, L" ", L"BUILD", L"BUILD"},
    };
    for (const Case& c : cases) {
        // Fields run present, caption, catalog address, record key, embedded. An embedded key that
        // is not blank beats the build's key; a loose key counts only when the build has none.
        BrandingRecord b{c.present, L"", L"", c.recordKey, c.embedded};
        EXPECT_EQ(CatalogKeyFor(b, c.buildKey), c.expected) << c.recordKey << L" / " << c.buildKey;
    }
}

TEST(Startup, BrandArgumentsNameTheRecordAndTheCopy) {
    std::wstring record, out;
    // Without a /brand option nothing is taken.
    EXPECT_FALSE(BrandArguments(L"KorvelQuillbox.exe /catalog:x", record, out));
    ASSERT_TRUE(BrandArguments(L"K.exe \"/brand:C:\\a b\\branding.ini\" /OUT:D:\\k.exe", record, out));
    EXPECT_EQ(record, L"C:\\a b\\branding.ini");
    EXPECT_EQ(out, L"D:\\k.exe");
    // Both option names match regardless of case, and a missing /out clears the value left by the
    // previous call.
    ASSERT_TRUE(BrandArguments(L"K.exe /BRAND:b.ini", record, out));
    EXPECT_EQ(out, L"");
}

}  // namespace
}  // namespace app
