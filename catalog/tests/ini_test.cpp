#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "catalog/gbk.h"
#include "catalog/ini_reader.h"
#include "tests/support/test_support.h"

using catalog::IniReader;
using catalog::ReadValue;
using Texts = std::vector<std::wstring>;

namespace {

std::wstring Small() {
    return test::FixturePath(L"ini\\small.ini");
}

// A GBK file made from program text, lines joined with CR LF.
bool WriteGbk(const std::wstring& path, const std::wstring& text) {
    std::wstring crlf;
    for (wchar_t c : text) {
        if (c == L'\n') crlf += L'\r';
        crlf += c;
    }
    return test::WriteFileBytes(path, catalog::ToGbk(crlf));
}

FILETIME LastWrite(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA info = {};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info);
    return info.ftLastWriteTime;
}

void SetLastWrite(const std::wstring& path, FILETIME time) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
}

FILETIME Later(FILETIME time, int seconds) {
    ULARGE_INTEGER t;
    t.LowPart = time.dwLowDateTime;
    t.HighPart = time.dwHighDateTime;
    t.QuadPart += (ULONGLONG)seconds * 10000000;
    return {t.LowPart, t.HighPart};
}

// What Wine's own profile functions answer for the same file.
std::wstring WinString(const std::wstring& file, const std::wstring& section, const std::wstring& key) {
    std::vector<wchar_t> buffer(65536);
    DWORD n = GetPrivateProfileStringW(section.c_str(), key.c_str(), L"<default>", buffer.data(),
                                       (DWORD)buffer.size(), file.c_str());
    return std::wstring(buffer.data(), n);
}

Texts WinSectionLines(const std::wstring& file, const std::wstring& section) {
    std::vector<wchar_t> buffer(65536);
    DWORD n = GetPrivateProfileSectionW(section.c_str(), buffer.data(), (DWORD)buffer.size(), file.c_str());
    return catalog::SplitIniBlock(std::wstring_view(buffer.data(), n));
}

Texts WinSectionNames(const std::wstring& file) {
    std::vector<wchar_t> buffer(65536);
    DWORD n = GetPrivateProfileSectionNamesW(buffer.data(), (DWORD)buffer.size(), file.c_str());
    return catalog::SplitIniBlock(std::wstring_view(buffer.data(), n));
}

}  // namespace

TEST(IniReader, SectionLinesSplitAtTheFirstEquals) {
    IniReader ini;
    Texts keys{L"stale"}, values{L"stale"};
    EXPECT_EQ(4, ini.ReadSectionPairs(Small(), L"tYPE", keys, values));
    EXPECT_EQ((Texts{L"1", L"2", L"", L"3"}), keys);
    EXPECT_EQ((Texts{L"常用软件", L"系统镜像", L"没有等号的行", L"a=b"}), values);
    EXPECT_EQ(4, ini.CountSectionLines(Small(), L"Type"));

    // Blanks around key and value go, the comment line is left out, quotes stay.
    std::wstring block = ini.ReadSection(Small(), L"常用软件包");
    EXPECT_EQ((Texts{L"Type=常用软件", L"SoftUrl=\"http://127.0.0.1/安装包.exe\"", L"describe=第一行",
                     L"describe=第二行", L"Icon='XP'"}),
              catalog::SplitIniBlock(block));
    EXPECT_EQ(L'\0', block.back());
}

TEST(IniReader, MissingSectionOrFileGivesNothing) {
    IniReader ini;
    for (const std::wstring& file : {Small(), test::FixturePath(L"ini\\absent.ini")}) {
        Texts keys{L"stale"}, values{L"stale"}, names{L"stale"};
        EXPECT_EQ(0, ini.ReadSectionPairs(file, L"Nowhere", keys, values));
        EXPECT_TRUE(keys.empty() && values.empty());
        EXPECT_EQ(L"", ini.ReadSection(file, L"Nowhere"));
        EXPECT_EQ(L"fallback", ini.ReadString(file, L"Nowhere", L"state", L"fallback"));
        EXPECT_EQ(7, ini.ReadInt(file, L"Nowhere", L"state", 7));
        EXPECT_EQ(L"", ReadValue(file, L"Nowhere", L"state"));
    }
    Texts names{L"stale"};
    EXPECT_EQ(0, ini.GetSectionNames(test::FixturePath(L"ini\\absent.ini"), names));
    EXPECT_TRUE(names.empty());
}

TEST(IniReader, ReadValueFindsNamesWithoutRegardToCase) {
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* expected;
    } cases[] = {
        {L"config", L"STATE", L"1"},
        {L"Config", L"pass", L"abc|DEF"},                             // quotes removed
        {L"常用软件包", L"softurl", L"http://127.0.0.1/安装包.exe"},  // blanks, then quotes
        {L"常用软件包", L"describe", L"第一行"},                      // first of a repeated key
        {L"常用软件包", L"Type", L"常用软件"},                        // first of a repeated section
        {L"常用软件包", L"Time", L""},                                // only in the repeated section
        {L"常用软件包", L"Icon", L"XP"},                              // single quotes too
        {L"  \t常用软件包", L"\t Type", L"常用软件"},                 // leading blanks skipped
        {L"Type", L"没有等号的行", L""},                              // a line without "=" has no value
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ReadValue(Small(), c.section, c.key)) << c.section << L" / " << c.key;

    EXPECT_EQ(L"默认", ReadValue(Small(), L"Config", L"absent", L"默认"));
    // A blank name is no name: empty, not the default, since nothing was looked up.
    EXPECT_EQ(L"", ReadValue(Small(), L"Config", L" \t", L"默认"));
    EXPECT_EQ(L"", ReadValue(Small(), L"\x01 ", L"state", L"默认"));
    EXPECT_EQ(L"", ReadValue(L"  ", L"Config", L"state", L"默认"));
}

TEST(IniReader, SectionNamesInFileOrder) {
    IniReader ini;
    Texts names;
    EXPECT_EQ(5, ini.GetSectionNames(Small(), names));
    EXPECT_EQ((Texts{L"Config", L"Type", L"常用软件包", L"常用软件包", L"ΑΒΓ测试"}), names);
    EXPECT_EQ(5, ini.CountSections(Small()));
}

// Lines that the Windows profile functions read in particular ways, read by ours
// and by Wine's (which, in a code-page-936 prefix, reads the file as GBK).
TEST(IniReader, ReadsTrickyLinesAsTheProfileFunctionsDo) {
    if (GetACP() != 936) GTEST_SKIP() << "the comparison needs a GBK system code page";
    test::ScratchDir dir;
    std::wstring file = dir / L"tricky.ini";
    ASSERT_TRUE(WriteGbk(file,
                         L"orphan=before any section\n"
                         L"[Tricky]\n"
                         L"  spaced key   =   spaced value   \n"
                         L"\ttabbed\t=\tvalue\t\n"
                         L"quoted=\"in quotes\"\n"
                         L"single='single'\n"
                         L"lone=\"\n"
                         L"mixed=\"abc'\n"
                         L"emptyq=\"\"\n"
                         L"inner=a \"b\" c\n"
                         L"noequals\n"
                         L"dup=first\n"
                         L"DUP=second\n"
                         L"=no key\n"
                         L"empty=\n"
                         L"eq==double\n"
                         L";comment=1\n"
                         L"  ;indented=1\n"
                         L"int1=42\n"
                         L"int2=  -7\n"
                         L"int3=0x1A\n"
                         L"int4=12abc\n"
                         L"int5=abc\n"
                         L"int6=\"99\"\n"
                         L"chinese = 中文值 \n"
                         L"[名]癩\n"  // the trail byte of 癩 is "]"
                         L"k=text after the bracket\n"
                         L"[碅]\n"  // GBK B4 41: 碼 (B4 61) with its trail byte upper-cased
                         L"k=B441\n"
                         L"[碼]\n"
                         L"k=B461\n"
                         L"[ＡＢＣ]\n"
                         L"k=full-width\n"
                         L"[ΑΒΓ]\n"
                         L"k=greek\n"
                         L"[ДЖ]\n"
                         L"k=cyrillic\n"
                         L"[Tricky]\n"
                         L"late=in the repeated section\n"
                         L"[Unclosed\n"
                         L"k=v\n"));
    IniReader ini;
    EXPECT_EQ(WinSectionNames(file), [&] {
        Texts names;
        ini.GetSectionNames(file, names);
        return names;
    }());
    for (const wchar_t* section : {L"Tricky", L"名", L"碼", L"ａｂｃ"})
        EXPECT_EQ(WinSectionLines(file, section), catalog::SplitIniBlock(ini.ReadSection(file, section)))
            << section;

    const wchar_t* keys[][2] = {
        {L"tricky", L"SPACED KEY"},
        {L"Tricky", L" tabbed "},
        {L"Tricky", L"quoted"},
        {L"Tricky", L"single"},
        {L"Tricky", L"lone"},
        {L"Tricky", L"mixed"},
        {L"Tricky", L"emptyq"},
        {L"Tricky", L"inner"},
        {L"Tricky", L"noequals"},
        {L"Tricky", L"dup"},
        {L"Tricky", L"empty"},
        {L"Tricky", L"eq"},
        {L"Tricky", L";comment"},
        {L"Tricky", L"chinese"},
        {L"Tricky", L"late"},
        {L"Tricky", L"absent"},
        {L"名", L"k"},
        {L"碼", L"k"},
        {L"碅", L"k"},
        {L"ａｂｃ", L"k"},
        {L"αβγ", L"k"},
        {L"дж", L"k"},
        {L"Absent", L"k"},
        {L"Unclosed", L"k"},
    };
    for (auto& k : keys)
        EXPECT_EQ(WinString(file, k[0], k[1]), ini.ReadString(file, k[0], k[1], L"<default>"))
            << k[0] << L"/" << k[1];
    for (const wchar_t* key : {L"int1", L"int2", L"int3", L"int4", L"int5", L"int6", L"absent", L"empty"}) {
        EXPECT_EQ((int)GetPrivateProfileIntW(L"Tricky", key, 5, file.c_str()),
                  ini.ReadInt(file, L"Tricky", key, 5))
            << key;
    }
}
