#include <gtest/gtest.h>

#include <map>

#include "catalog/catalog_key.h"
#include "catalog/catalog_rules.h"
#include "catalog/search_index.h"
#include "sys/letter_case.h"
#include "tests/support/test_support.h"

namespace catalog {
namespace {

// A key is taken only when a signature made with it needs its private half: an
// exponent of 1 leaves a "signature" equal to the padded digest, an even one has no
// private half at all.
TEST(CatalogKey, OnlyOddExponentsFromThreeAreTaken) {
    std::string line = test::ReadFileBytes(test::FixturePath(L"catalog\\keyed\\test-key.pub"));
    std::string der;
    ASSERT_TRUE(DecodeBase64(line, der));
    ASSERT_EQ(der.substr(der.size() - 5), std::string("\x02\x03\x01\x00\x01", 5));  // 65537
    const std::wstring refused = L"目录公钥的指数无效(须为不小于 3 的奇数)";
    struct Case {
        const char* exponent;  // three bytes in place of 65537's
        uint32_t taken;        // 0: refused
    } cases[] = {{"\x01\x00\x01", 65537}, {"\x01\x00\x03", 65539}, {"\x01\x00\x00", 0}, {"\x01\x00\x02", 0}};
    for (const Case& c : cases) {
        RsaPublicKey key;
        std::wstring said =
            ParseCatalogKey(EncodeBase64(der.substr(0, der.size() - 3) + std::string(c.exponent, 3)), key);
        EXPECT_EQ(said, c.taken ? L"" : refused) << c.taken;
        if (c.taken) {
            EXPECT_EQ(key.exponent, c.taken);
        }
    }
    std::string one = test::ReadFileBytes(test::FixturePath(L"catalog\\keyed\\exponent-1.pub"));
    RsaPublicKey key;
    EXPECT_EQ(ParseCatalogKey(one, key), refused);
    // The fingerprint names the key's bytes, whatever blanks its line carries.
    EXPECT_EQ(CatalogKeyFingerprint(line).size(), 64u);
    EXPECT_EQ(CatalogKeyFingerprint("  " + line + "\n"), CatalogKeyFingerprint(line));
    EXPECT_NE(CatalogKeyFingerprint(one), CatalogKeyFingerprint(line));
    EXPECT_EQ(CatalogKeyFingerprint("not base64!"), "");
}

// A DER element with its length in the fewest bytes (long form with `longForm` bytes).
std::string Element(unsigned char tag, const std::string& body, size_t longForm = 0) {
    std::string out(1, char(tag));
    size_t n = body.size();
    if (n < 0x80 && !longForm) return out + char(n) + body;
    size_t bytes = longForm ? longForm : (n > 0xff ? 2 : 1);
    out += char(0x80 | bytes);
    for (size_t i = bytes; i-- > 0;) out += char(n >> (8 * i));
    return out + body;
}

// One key has one encoding, and so one fingerprint to name its serial record by: the
// same numbers written with a needless zero byte, a long length or without the
// algorithm's NULL would be another name for it. An even modulus is no RSA key.
TEST(CatalogKey, OnlyTheOneEncodingOfAnRsaKeyIsTaken) {
    std::string line = test::ReadFileBytes(test::FixturePath(L"catalog\\keyed\\test-key.pub"));
    RsaPublicKey fixture;
    ASSERT_EQ(ParseCatalogKey(line, fixture), L"");
    const std::string oid("\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x01\x01", 11), null("\x05\x00", 2);
    auto key = [&](const std::string& modulus, const std::string& exponent, const std::string& parameters,
                   size_t exponentLengthBytes = 0) {
        std::string rsa =
            Element(0x30, Element(0x02, modulus) + Element(0x02, exponent, exponentLengthBytes));
        return EncodeBase64(
            Element(0x30, Element(0x30, oid + parameters) + Element(0x03, std::string(1, '\0') + rsa)));
    };
    std::string modulus = std::string(1, '\0') + fixture.modulus;  // its top bit is set
    ASSERT_TRUE((unsigned char)fixture.modulus[0] & 0x80);
    std::string even = modulus;
    even.back() = char(even.back() & ~1);
    const std::string e65537("\x01\x00\x01", 3);
    const std::wstring padded = L"目录公钥的编码不规范(整数前有多余的零字节)",
                       notRsa = L"目录公钥不是 RSA 公钥";
    struct Case {
        std::string key;
        std::wstring said;
    } cases[] = {
        {key(modulus, e65537, null), L""},
        {key(std::string(1, '\0') + modulus, e65537, null), padded},
        {key(modulus, std::string("\x00\x01\x00\x01", 4), null), padded},
        {key(modulus, std::string("\x00\x03", 2), null), padded},
        {key(modulus, e65537, null, 1), notRsa},  // a length of 3 in the long form
        {key(modulus, e65537, ""), notRsa},       // the parameters left out
        {key(even, e65537, null), L"目录公钥的模数无效(须为奇数)"},
    };
    for (const Case& c : cases) {
        RsaPublicKey parsed;
        EXPECT_EQ(ParseCatalogKey(c.key, parsed), c.said) << c.key;
    }
    // The encoder above writes the fixture's own bytes: the refusals are of the forms alone.
    EXPECT_EQ(CatalogKeyFingerprint(cases[0].key), CatalogKeyFingerprint(line));
}

TEST(CatalogRules, StartupPasswordMatchesAnyListedOneIgnoringCase) {
    struct Case {
        const wchar_t* stored;
        const wchar_t* entered;
        bool ok;
    } cases[] = {
        {L"Alpha|beta", L"alpha", true},
        {L"Alpha|beta", L"BETA", true},
        {L"Alpha|beta", L"gamma", false},
        {L"Alpha|beta", L"Alpha|beta", false},  // the list is not itself a password
        {L"secret", L"SECRET", true},
        {L"secret", L"secret ", false},
        {L"密码|Pass", L"密码", true},
        {L"abc|", L"", false},  // an empty alternative is no password
        {L"|abc", L"", false},
        {L"abc||def", L"", false},
        {L"abc|", L"ABC", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckStartupPassword(c.stored, c.entered), c.ok) << c.stored << L" " << c.entered;
}

TEST(CatalogRules, IconValuesNameBuiltInPictures) {
    struct Case {
        const wchar_t* icon;
        BuiltInPicture picture;
    } cases[] = {{L"7", BuiltInPicture::Win7},    {L"XP", BuiltInPicture::WinXp},
                 {L"xp", BuiltInPicture::WinXp},  {L"10", BuiltInPicture::Win10},
                 {L"11", BuiltInPicture::Win11},  {L"info", BuiltInPicture::Info},
                 {L"8", BuiltInPicture::Default}, {L"Win10", BuiltInPicture::Default}};
    for (const Case& c : cases) EXPECT_EQ(BuiltInPictureFor(c.icon), c.picture) << c.icon;
}

TEST(CatalogRules, RowTextsDependOnTheDownloadAddress) {
    std::map<std::wstring, std::wstring> item = {
        {L"describe", L"说明"}, {L"describe1", L"第二行"}, {L"Time", L"2026-01-02"}, {L"Bit", L"4GB"}};
    KeyReader read = [&](const wchar_t* key) { return item.count(key) ? item[key] : std::wstring(); };
    EXPECT_FALSE(HasDownloadAddress(read));
    EXPECT_EQ(RowDescription(read, false), L"说明\r\n第二行");
    item[L"NT5SoftUrl"] = L"  ";  // blanks are no address
    EXPECT_FALSE(HasDownloadAddress(read));
    item[L"x86SoftUrl"] = L"http://h/x.iso";
    EXPECT_TRUE(HasDownloadAddress(read));
    EXPECT_EQ(RowDescription(read, true), L"说明\r\n更新日期:2026-01-02  大小:4GB");

    // What the item does not give has no caption of its own.
    struct Case {
        const wchar_t *time, *size, *shown;
    } cases[] = {{L"", L"4GB", L"说明\r\n大小:4GB"},
                 {L"2026-01-02", L" ", L"说明\r\n更新日期:2026-01-02"},
                 {L"", L"", L"说明\r\n"}};
    for (const Case& c : cases) {
        item[L"Time"] = c.time;
        item[L"Bit"] = c.size;
        EXPECT_EQ(RowDescription(read, true), c.shown) << c.time << "|" << c.size;
    }
}

// Letters fold by the system's case mapping, so every script it knows is found
// whatever the letter case: Greek with its accents, all of Cyrillic, Latin beyond ASCII.
TEST(CatalogRules, SearchFindsTitleAndDescriptionsWhateverTheLetterCase) {
    SearchIndex index;
    index.Add(7, {L"7-Zip прог", L"常用的压缩工具", L"Ｆｒｅｅ ÉDITION"});
    index.Add(9, {L"ΆΛΦΑ ҐРА", L"ҚАЗ ΣΊΣΥΦΟΣ", L""});
    index.Add(3, {L"第三", L"", L"工具"});
    index.Fold(sys::LowerLetters);
    struct Case {
        const wchar_t* typed;
        std::vector<uint32_t> found;
    };
    const Case cases[] = {
        {L"工具", {7, 3}}, {L"  压缩 ", {7}},  // blanks around the typed text do not count
        {L"7-zIP", {7}},   {L"free", {7}},     // full-width letters fold too
        {L"édition", {7}}, {L"ПРОГ", {7}},     // Latin-1 and Cyrillic
        {L"άλφα", {9}},    {L"ґра", {9}},     {L"қаз", {9}},     {L"σίσυφος", {9}},    {L"ΆΛΦΑ ґРА", {9}},
        {L"工 具", {}},    {L"EDITION!", {}}, {L"zip 工具", {}}, {L"éditionάλφα", {}},  // never across two
                                                                                        // texts or two items
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.Find(SearchKey(c.typed, sys::LowerLetters)), c.found) << c.typed;
    EXPECT_EQ(SearchKey(L" \t ", sys::LowerLetters), L"");
    EXPECT_EQ(FoldForSearch(L"ΑΩ×Ж", sys::LowerLetters), L"αω×ж");  // the multiplication sign is no letter
}

TEST(CatalogRules, PictureFilesStayInTheWorkDirectory) {
    EXPECT_EQ(IconFilePath(L"C:\\Windows\\Temp", L"Windows 10 专业版"),
              L"C:\\Windows\\Temp\\Windows 10 专业版.ico");
    EXPECT_EQ(IconFilePath(L"C:\\Temp", L"CONSOLE"), L"C:\\Temp\\CONSOLE.ico");
    EXPECT_EQ(IconFilePath(L"C:\\Temp", L"COM10"), L"C:\\Temp\\COM10.ico");
    EXPECT_EQ(IconFilePath(L"C:\\Temp", L"COM\u2074"), L"C:\\Temp\\COM\u2074.ico");  // ⁴ is no port
    for (const wchar_t* title :
         {L"..\\..\\evil", L"C:\\x", L"a/b", L"..", L".", L"", L"a:b", L"a*b", L"a\"b",
          // Devices, whatever follows them: the picture would go to a port or nowhere.
          L"NUL", L"con", L"Prn", L"AUX", L"COM1", L"com9", L"LPT1", L"lpt9", L"COM0", L"CONIN$", L"NUL.txt",
          L"LPT1 ", L"COM1.", L"nul .x", L"COM\u00B9", L"com\u00B2", L"LPT\u00B3", L"lpt\u00B9.log"})
        EXPECT_EQ(IconFilePath(L"C:\\Windows\\Temp", title), L"") << title;
}

}  // namespace
}  // namespace catalog
