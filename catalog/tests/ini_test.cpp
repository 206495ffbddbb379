#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "sys/gbk.h"
#include "sys/text.h"
#include "catalog/ini_edit.h"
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
    return test::WriteFileBytes(path, sys::ToGbk(crlf));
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
                         L"int7=-2147483648\n"
                         L"int8=4294967295\n"
                         L"int9=-2147483649\n"
                         L"int10=99999999999\n"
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
    for (const wchar_t* key : {L"int1", L"int2", L"int3", L"int4", L"int5", L"int6", L"int7", L"int8",
                               L"int9", L"int10", L"absent", L"empty"}) {
        EXPECT_EQ((int)GetPrivateProfileIntW(L"Tricky", key, 5, file.c_str()),
                  ini.ReadInt(file, L"Tricky", key, 5))
            << key;
    }
}

// Where files that others wrote may rely on the profile functions' ways: an empty key,
// a default's blanks and quotes, names with control codes, lines of zero bytes, where
// an appended section goes. Each row holds what the profile functions answer; in a
// GBK prefix Wine's own functions answer the same file too.
TEST(IniReader, OddLinesReadAsTheProfileFunctionsReadThem) {
    test::ScratchDir dir;
    std::wstring file = dir / L"odd.ini";
    ASSERT_TRUE(
        test::WriteFileBytes(file, sys::ToGbk(L"[S]\r\n=no key\r\nk=v\r\n[\x01名]\r\n\x02k=control\r\n"
                                              L"[Type]\r\n1=软件\r\n") +
                                       std::string("\0\0\r\n\0", 5)));
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* defaultText;
        const wchar_t* expected;
    } cases[] = {
        {L"S", L"", L"def", L"no key"},  // an empty key finds "=value"
        {L"S", L"  ", L"def", L"no key"},
        {L"S", L"absent", L"def  ", L"def"},    // trailing spaces of a default go
        {L"S", L"absent", L"def\t", L"def\t"},  // only spaces
        {L"S", L"absent", L"   ", L" "},        // but not the first character
        {L"S", L"absent", L"\"q\" ", L"q"},     // and its quotes, as a value's
        {L"S", L"absent", L" 'a'", L" 'a'"},
        {L"S", L"absent", L"\"", L"\""},
        {L"\x01名", L"\x02k", L"def", L"control"},  // control codes are no blanks
        {L"名", L"\x02k", L"def", L"def"},
        {L"\x01名", L"k", L"def", L"def"},
    };
    IniReader ini;
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, ini.ReadString(file, c.section, c.key, c.defaultText))
            << c.section << L"/" << c.key;
        if (GetACP() == 936) {
            std::vector<wchar_t> buffer(256);
            DWORD n =
                GetPrivateProfileStringW(c.section, c.key, c.defaultText, buffer.data(), 256, file.c_str());
            EXPECT_EQ(c.expected, std::wstring(buffer.data(), n)) << L"Wine: " << c.section << L"/" << c.key;
        }
    }
    // The catalog's own reads: a listed section reads, the zero bytes at the end are
    // no category.
    Texts names, keys, values;
    EXPECT_EQ(3, ini.GetSectionNames(file, names));
    EXPECT_EQ((Texts{L"S", L"\x01名", L"Type"}), names);
    EXPECT_EQ(L"control", ReadValue(file, names[1], L"\x02k"));
    EXPECT_EQ(L"def", ReadValue(file, L"S", L"absent", L"def  "));
    EXPECT_EQ(1, ini.ReadSectionPairs(file, L"Type", keys, values));
    EXPECT_EQ((Texts{L"软件"}), values);
    if (GetACP() == 936) {
        EXPECT_EQ(names, WinSectionNames(file));
        EXPECT_EQ((Texts{L"1=软件"}), WinSectionLines(file, L"Type"));
    }
}

// Writes that the profile functions make on the same file give the same bytes.
TEST(IniReader, WritesAsTheProfileFunctionsWrite) {
    struct Case {
        const char* before;
        const wchar_t* section;
        const wchar_t* key;
        const char* after;
    } cases[] = {
        {"[S]\r\nk=v\r\n", L"T", L"a", "[S]\r\nk=v\r\n[T]\r\na=b\r\n"},  // no blank line before [T]
        {"[S]\r\nk=v", L"T", L"a", "[S]\r\nk=v\r\n[T]\r\na=b\r\n"},
        {"", L"T", L"a", "[T]\r\na=b\r\n"},
        {"[S]\r\nk=v\r\n", L"S", L"", "[S]\r\nk=v\r\n=b\r\n"},  // an empty key
        {"[S]\r\n=old\r\n", L"S", L" ", "[S]\r\n=b\r\n"},
        {"[S]\r\nk=v\r\n", L"\x01N\x02", L"\x03k\x04", "[S]\r\nk=v\r\n[\x01N\x02]\r\n\x03k\x04=b\r\n"},
        {"[S]\r\nk=v\r\n", L" S\t", L" k ", "[S]\r\nk=b\r\n"},
    };
    for (const Case& c : cases) {
        test::ScratchDir dir;
        std::wstring ours = dir / L"ours.ini", theirs = dir / L"theirs.ini";
        ASSERT_TRUE(test::WriteFileBytes(ours, c.before));
        ASSERT_TRUE(test::WriteFileBytes(theirs, c.before));
        IniReader ini;
        EXPECT_TRUE(ini.WriteString(ours, c.section, c.key, L"b")) << c.before;
        EXPECT_EQ(c.after, test::ReadFileBytes(ours)) << c.before;
        EXPECT_EQ(L"b", ini.ReadString(ours, c.section, c.key, L"")) << c.before;  // found where written
        ASSERT_TRUE(WritePrivateProfileStringW(c.section, c.key, L"b", theirs.c_str()));
        EXPECT_EQ(c.after, test::ReadFileBytes(theirs)) << L"Wine: " << c.section;
    }
}

// Far more than the 32767 characters that a profile buffer once held, in names and
// in one section's lines.
TEST(IniReader, LargeCatalogComesBackWhole) {
    test::ScratchDir dir;
    std::wstring file = dir / L"dir.dll";
    std::wstring text = L"[Config]\nstate=1\n[Type]\n1=软件\n";
    for (int i = 0; i < 5000; ++i)
        text += L"[软件条目" + std::to_wstring(i) +
                L" 的一个较长的标题]\nType=软件\nSoftUrl=http://127.0.0.1/" + std::to_wstring(i) + L".exe\n";
    text += L"[Big]\n";
    for (int i = 0; i < 3000; ++i)
        text += L"key" + std::to_wstring(i) + L"=一段二十个字符的值一段二十个字符的值\n";
    text += L"long=" + std::wstring(12000, L'长') + L"\n";
    ASSERT_TRUE(WriteGbk(file, text));

    IniReader ini;
    Texts names;
    ASSERT_EQ(5003, ini.GetSectionNames(file, names));
    size_t chars = 0;
    for (auto& name : names) chars += name.size() + 1;
    EXPECT_GT(chars, 2 * 32767u);
    EXPECT_EQ(L"软件条目4999 的一个较长的标题", names[5001]);
    EXPECT_EQ(5003, ini.CountSections(file));
    EXPECT_EQ(L"http://127.0.0.1/4999.exe", ReadValue(file, names[5001], L"SoftUrl"));

    Texts keys, values;
    EXPECT_EQ(3001, ini.ReadSectionPairs(file, L"Big", keys, values));
    EXPECT_EQ(L"key2999", keys[2999]);
    EXPECT_EQ(12000u, values.back().size());
    EXPECT_EQ(12000u, ini.ReadString(file, L"Big", L"long", L"").size());
    EXPECT_EQ(10239u, ReadValue(file, L"Big", L"long").size());

    // A size given still limits as the profile functions do: the block is cut to
    // size - 2 characters, its last line cut short.
    EXPECT_EQ(3, ini.GetSectionNames(file, names, 16));
    EXPECT_EQ((Texts{L"Config", L"Type", L"软件"}), names);
    EXPECT_EQ(2, ini.CountSections(file, 14));
    EXPECT_EQ(L"一段", ini.ReadString(file, L"Big", L"key0", L"", 3));
    if (GetACP() == 936) {
        wchar_t buffer[16];
        DWORD n = GetPrivateProfileSectionNamesW(buffer, 16, file.c_str());
        EXPECT_EQ(catalog::SplitIniBlock(std::wstring_view(buffer, n)), names);
    }
}

TEST(IniReader, SeesEveryChangeOfTheFile) {
    test::ScratchDir dir;
    std::wstring file = dir / L"changing.ini";
    ASSERT_TRUE(WriteGbk(file, L"[S]\nk=旧值\n"));
    FILETIME first = LastWrite(file);
    EXPECT_EQ(L"旧值", ReadValue(file, L"S", L"k"));

    // The same size, a new time.
    ASSERT_TRUE(WriteGbk(file, L"[S]\nk=新值\n"));
    SetLastWrite(file, Later(first, 10));
    EXPECT_EQ(L"新值", ReadValue(file, L"S", L"k"));

    // Another size, the same time.
    ASSERT_TRUE(WriteGbk(file, L"[S]\nk=更长的值\n"));
    SetLastWrite(file, Later(first, 10));
    EXPECT_EQ(L"更长的值", ReadValue(file, L"S", L"k"));

    // The same size and the same time, as two writes within one tick of the file
    // system's clock give: seen once that time is old enough to be trusted.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ASSERT_TRUE(WriteGbk(file, L"[S]\nk=甲值\n"));
    SetLastWrite(file, now);
    EXPECT_EQ(L"甲值", ReadValue(file, L"S", L"k"));
    ASSERT_TRUE(WriteGbk(file, L"[S]\nk=乙值\n"));
    SetLastWrite(file, now);
    Sleep(2100);
    EXPECT_EQ(L"乙值", ReadValue(file, L"S", L"k"));

    ASSERT_TRUE(DeleteFileW(file.c_str()));
    EXPECT_EQ(L"", ReadValue(file, L"S", L"k"));
}

// A snapshot answers every read as ReadValue does, however the reads go from section
// to section, and keeps the file as it was when taken.
TEST(IniReader, ASnapshotReadsAsReadValueDoes) {
    test::ScratchDir dir;
    std::wstring file = dir / L"snapshot.ini";
    ASSERT_TRUE(WriteGbk(file,
                         L"[条目 甲]\nType=长\nURL=http://a/甲.iso\nq=\"引号\"\n"
                         L"[ITEM b]\ntype=短\nurl=http://b/b.iso\n"
                         L"[条目 甲]\nType=第二节\nextra=only here\n"
                         L"[\x01控制]\nk=控制值\n"
                         L"[长]\nlong=" +
                             std::wstring(70000, L'长') + L"\n"));
    catalog::IniSnapshot snapshot(file);
    const wchar_t* reads[][2] = {
        {L"条目 甲", L"Type"},  {L"条目 甲", L"url"}, {L"条目 甲", L"q"},   {L"item B", L"TYPE"},
        {L"条目 甲", L"extra"}, {L"ITEM b", L"url"},  {L"没有", L"Type"},   {L"", L"Type"},
        {L" ", L"Type"},        {L"条目 甲", L""},    {L"\x01控制", L"k"},  {L"条目 甲", L"Type"},
        {L"ITEM b", L"none"},   {L"长", L"long"},     {L"条目 甲", L"url"},
    };
    // Every answer stays as it was while later reads fill the snapshot's room.
    std::vector<std::wstring_view> answers;
    for (int round = 0; round < 3; ++round)
        for (auto& read : reads) answers.push_back(snapshot.Value(read[0], read[1]));
    for (size_t i = 0; i < answers.size(); ++i) {
        const wchar_t* const* read = reads[i % (sizeof reads / sizeof *reads)];
        EXPECT_EQ(answers[i], ReadValue(file, read[0], read[1])) << read[0] << " / " << read[1];
    }
    EXPECT_EQ(snapshot.Value(L"条目 甲", L"URL"), L"http://a/甲.iso");
    EXPECT_EQ(snapshot.Value(L"item b", L"TYPE"), L"短");
    EXPECT_EQ(snapshot.SectionNames(), (Texts{L"条目 甲", L"ITEM b", L"条目 甲", L"\x01控制", L"长"}));

    ASSERT_TRUE(WriteGbk(file, L"[ITEM b]\nurl=http://changed/\n"));
    EXPECT_EQ(snapshot.Value(L"ITEM b", L"url"), L"http://b/b.iso");
    EXPECT_EQ(catalog::IniSnapshot(file).Value(L"ITEM b", L"url"), L"http://changed/");
}

// The loader thread and the UI thread read at once while the file is rewritten.
TEST(IniReader, ReadsFromSeveralThreadsWhileTheFileChanges) {
    test::ScratchDir dir;
    std::wstring file = dir / L"shared.ini";
    ASSERT_TRUE(WriteGbk(file, L"[S]\nk=甲\n"));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0}, reads{0};
    auto reader = [&] {
        while (!stop) {
            std::wstring value = ReadValue(file, L"S", L"k");
            if (value != L"甲" && value != L"乙乙") ++wrong;
            ++reads;
        }
    };
    std::thread a(reader), b(reader);
    IniReader ini;
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(ini.WriteString(file, L"S", L"k", i % 2 ? L"甲" : L"乙乙"));
        Sleep(5);
    }
    stop = true;
    a.join();
    b.join();
    EXPECT_EQ(0, wrong.load());
    EXPECT_GT(reads.load(), 40);
}

// Edits change only the lines concerned, in the file's own line breaks.
TEST(IniReader, EditsTouchOnlyTheirLines) {
    using Op = std::function<bool(IniReader&, const std::wstring&)>;
    auto set = [](const wchar_t* s, const wchar_t* k, std::wstring v) -> Op {
        return [=](IniReader& ini, const std::wstring& f) { return ini.WriteString(f, s, k, v); };
    };
    struct Case {
        const char* what;
        const char* before;  // null: no file
        Op op;
        bool result;
        const char* after;  // null: no file
    } cases[] = {
        {"replace, keeping the key's spelling", "[S]\r\nkey = old\r\n", set(L"s", L"KEY", L"new"), true,
         "[S]\r\nkey=new\r\n"},
        {"add before the blank lines", "[S]\r\na=1\r\n\r\n[T]\r\n", set(L"S", L"b", L"2"), true,
         "[S]\r\na=1\r\nb=2\r\n\r\n[T]\r\n"},
        {"add after a last line without break", "[S]\r\na=1", set(L"S", L"b", L"2"), true,
         "[S]\r\na=1\r\nb=2"},
        {"text before the first header and blank lines stay",
         "note\r\n\r\n;c\r\n[S]\r\n\r\n\r\na=1\r\n\r\n[T]\r\n", set(L"S", L"b", L"2"), true,
         "note\r\n\r\n;c\r\n[S]\r\n\r\n\r\na=1\r\nb=2\r\n\r\n[T]\r\n"},
        {"add to a section of blank lines", "[S]\r\n\r\n\r\n[T]\r\n", set(L"S", L"b", L"2"), true,
         "[S]\r\nb=2\r\n\r\n\r\n[T]\r\n"},
        {"a key before the first header is no key of a section", "a=0\r\n[S]\r\n", set(L"S", L"a", L"1"),
         true, "a=0\r\n[S]\r\na=1\r\n"},
        {"new section, LF file", "[S]\na=1\n", set(L"T", L"b", L"2"), true, "[S]\na=1\n[T]\nb=2\n"},
        {"new section after a blank line", "[S]\r\na=1\r\n\r\n", set(L"T", L"b", L"2"), true,
         "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n"},
        {"new file", nullptr, set(L" S ", L" a ", L"1"), true, "[S]\r\na=1\r\n"},
        {"blanks kept by quotes", "", set(L"S", L"a", L" padded "), true, "[S]\r\na=\" padded \"\r\n"},
        {"quotes kept by quotes", "", set(L"S", L"a", L"\"q\""), true, "[S]\r\na=\"\"q\"\"\r\n"},
        {"key with =", "[S]\r\n", set(L"S", L"a=b", L"1"), false, "[S]\r\n"},
        {"value with a line break", "[S]\r\n", set(L"S", L"a", L"x\r\n[T]"), false, "[S]\r\n"},
        {"character without GBK form", "[S]\r\n", set(L"S", L"a", L"\U0001F600"), false, "[S]\r\n"},
        {"delete the first of a key", "[S]\r\na=1\r\nb=2\r\nA=3\r\n",
         [](IniReader& ini, const std::wstring& f) { return ini.DeleteKey(f, L"S", L"a"); }, true,
         "[S]\r\nb=2\r\nA=3\r\n"},
        {"delete every section of the name", "[S]\r\na=1\r\n[T]\r\nb=2\r\n[s]\r\nc=3\r\n",
         [](IniReader& ini, const std::wstring& f) { return ini.DeleteSection(f, L"S"); }, true,
         "[T]\r\nb=2\r\n"},
        {"delete a section between blank lines", "x\r\n\r\n[S]\r\n\r\na=1\r\n\r\n[T]\r\nb=2\r\n",
         [](IniReader& ini, const std::wstring& f) { return ini.DeleteSection(f, L"S"); }, true,
         "x\r\n\r\n[T]\r\nb=2\r\n"},
        {"delete in no file creates none", nullptr,
         [](IniReader& ini, const std::wstring& f) { return ini.DeleteKey(f, L"S", L"a"); }, true, nullptr},
        {"replace a section's lines", "[S]\r\na=1\r\n; note\r\n\r\n[T]\r\n",
         [](IniReader& ini, const std::wstring& f) {
             return ini.WriteSection(f, L"S", std::wstring_view(L"x=9\0y\0\0", 7));
         },
         true, "[S]\r\nx=9\r\ny\r\n\r\n[T]\r\n"},
        {"section data with a header", "[S]\r\na=1\r\n",
         [](IniReader& ini, const std::wstring& f) {
             return ini.WriteSection(f, L"S", std::wstring_view(L"x=9\0[T]\0\0", 9));
         },
         false, "[S]\r\na=1\r\n"},
    };
    for (const Case& c : cases) {
        test::ScratchDir dir;
        std::wstring file = dir / L"edit.ini";
        if (c.before) {
            ASSERT_TRUE(test::WriteFileBytes(file, c.before));
        }
        IniReader ini;
        EXPECT_EQ(c.result, c.op(ini, file)) << c.what;
        bool exists = GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
        EXPECT_EQ(c.after != nullptr, exists) << c.what;
        if (c.after) {
            EXPECT_EQ(c.after, test::ReadFileBytes(file)) << c.what;
        }
    }
}

// Many edits in one pass give the bytes the same edits give one after another.
TEST(IniReader, EditsInOnePassAreTheEditsInTurn) {
    using catalog::IniEntryEdit;
    const std::vector<IniEntryEdit> edits = {{"S", "a", "10"},   {"S", "new1", "x"}, {"T", "b", "20"},
                                             {"S", "new2", "y"}, {"U", "c", "30"},   {"u", "d", "40"}};
    const char* files[] = {
        "",
        "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n",
        "[S]\na=1\n[T]\nb=2",                     // LF, and a last line without break
        "[T]\r\nb=2\r\n[S]\r\n; c\r\nA = 1\r\n",  // letter case, comment, S last
        "[S]\r\na=1\r\n[S]\r\na=9\r\n[T]\r\n",    // a repeated section: the first
        "x\r\n[S]\r",                             // CR alone
    };
    for (const char* file : files) {
        catalog::IniDoc doc = catalog::ParseIni(file);
        std::string inTurn = file;
        for (const IniEntryEdit& e : edits)
            inTurn = catalog::IniSetEntry(catalog::ParseIni(inTurn), e.section, e.key, e.value);
        EXPECT_EQ(catalog::IniSetEntries(doc, edits), inTurn) << file;
    }
}

TEST(IniReader, WritesKeepTheFileGbk) {
    test::ScratchDir dir;
    std::wstring file = dir / L"gbk.ini";
    // A byte that is no GBK text stays as it is: edits splice lines, not the whole text.
    std::string raw = "raw=\xFF\xFE\r\n";
    ASSERT_TRUE(test::WriteFileBytes(file, sys::ToGbk(L"; 注释\r\n[常用]\r\nType=软件\r\n") + raw));

    IniReader ini;
    EXPECT_TRUE(ini.WriteString(file, L"常用", L"type", L"新类型"));
    EXPECT_TRUE(ini.WriteString(file, L"常用", L"describe", L"中文说明"));
    EXPECT_TRUE(ini.WriteString(file, L"新节", L"键", L"值"));
    EXPECT_EQ(sys::ToGbk(L"; 注释\r\n[常用]\r\nType=新类型\r\n") + raw +
                  sys::ToGbk(L"describe=中文说明\r\n[新节]\r\n键=值\r\n"),
              test::ReadFileBytes(file));
    EXPECT_EQ(L"新类型", ReadValue(file, L"常用", L"Type"));
    EXPECT_EQ(L"中文说明", ReadValue(file, L"常用", L"describe"));
    if (GetACP() == 936) {
        EXPECT_EQ(L"值", WinString(file, L"新节", L"键"));
    }

    // A file that starts with a UTF-8 byte-order mark stays UTF-8.
    std::wstring utf8 = dir / L"utf8.ini";
    ASSERT_TRUE(test::WriteFileBytes(utf8, "\xEF\xBB\xBF[\xE8\x8A\x82]\r\nk=\xC3\xA9\r\n"));  // [节] k=é
    EXPECT_EQ(L"é", ReadValue(utf8, L"节", L"k"));
    EXPECT_TRUE(ini.WriteString(utf8, L"节", L"n", L"Ω值"));
    EXPECT_EQ("\xEF\xBB\xBF[\xE8\x8A\x82]\r\nk=\xC3\xA9\r\nn=\xCE\xA9\xE5\x80\xBC\r\n",
              test::ReadFileBytes(utf8));
}

// UTF-8 as Notepad saves it is read as UTF-8, with its mark or, when every byte is
// valid UTF-8 and one character is beyond ASCII, without; anything else is GBK.
TEST(IniReader, Utf8FilesAreKnownByTheirBytes) {
    const std::string gbkValue = sys::ToGbk(L"中文");
    struct Case {
        std::string value;
        std::wstring read;
        catalog::IniEncoding encoding;
    } cases[] = {
        {u8"中文", L"中文", catalog::IniEncoding::Utf8},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", L"café \U0001F600", catalog::IniEncoding::Utf8},
        {gbkValue, L"中文", catalog::IniEncoding::Gbk},
        {"plain", L"plain", catalog::IniEncoding::Gbk},
        {"\xC0\xAF", sys::FromGbk("\xC0\xAF"), catalog::IniEncoding::Gbk},          // overlong "/"
        {"\xED\xA0\x80", sys::FromGbk("\xED\xA0\x80"), catalog::IniEncoding::Gbk},  // a surrogate
        {"\xE4\xB8", sys::FromGbk("\xE4\xB8"), catalog::IniEncoding::Gbk},          // cut short
    };
    test::ScratchDir dir;
    std::wstring file = dir / L"enc.ini";
    for (const Case& c : cases) {
        std::string text = "[S]\r\nk=" + c.value + "\r\n";
        EXPECT_EQ(catalog::ParseIni(text).encoding, c.encoding) << c.value;
        ASSERT_TRUE(test::WriteFileBytes(file, text));
        EXPECT_EQ(ReadValue(file, L"S", L"k"), c.read) << c.value;
    }
}

TEST(IniReader, StructsAsTheProfileFunctionsWriteThem) {
    test::ScratchDir dir;
    std::wstring file = dir / L"struct.ini";
    IniReader ini;
    const std::string data("\x01\xAB\x00\xFF", 4);
    ASSERT_TRUE(ini.WriteStruct(file, L"blob", L"S", data));
    EXPECT_EQ(L"01AB00FFAB", ReadValue(file, L"S", L"blob"));  // the bytes, then their sum's low byte
    EXPECT_EQ(data, ini.ReadStruct(file, L"blob", L"S", 4));
    char back[4] = {};
    EXPECT_TRUE(GetPrivateProfileStructW(L"S", L"blob", back, 4, file.c_str()));
    EXPECT_EQ(data, std::string(back, 4));

    const char theirs[] = "Wine";
    ASSERT_TRUE(WritePrivateProfileStructW(L"S", L"theirs", (void*)theirs, 4, file.c_str()));
    EXPECT_EQ("Wine", ini.ReadStruct(file, L"theirs", L"S", 4));

    EXPECT_EQ("", ini.ReadStruct(file, L"blob", L"S", 3));  // another size
    ASSERT_TRUE(ini.WriteString(file, L"S", L"bad", L"01AB00FF00"));
    EXPECT_EQ("", ini.ReadStruct(file, L"bad", L"S", 4));  // checksum wrong
    EXPECT_EQ("", ini.ReadStruct(file, L"absent", L"S", 4));
}

TEST(IniReader, WinIniOperationsGoToTheProfile) {
    // ASCII only: WIN.INI is read and written in the system's code page.
    IniReader ini;
    const std::wstring section = L"KorvelQuillboxTest";
    ASSERT_TRUE(ini.WriteWinIniString(section, L"name", L"value"));
    ASSERT_TRUE(ini.WriteWinIniString(section, L"count", L"22"));
    EXPECT_EQ(L"value", ini.ReadWinIniString(section, L"name", L""));
    EXPECT_EQ(L"none", ini.ReadWinIniString(section, L"absent", L"none"));
    EXPECT_EQ(22, ini.ReadWinIniInt(section, L"count", 0));
    EXPECT_EQ(-3, ini.ReadWinIniInt(section, L"absent", -3));
    Texts keys, values;
    EXPECT_EQ(2, ini.ReadWinIniSectionPairs(section, keys, values));
    EXPECT_EQ((Texts{L"name", L"count"}), keys);
    EXPECT_EQ((Texts{L"value", L"22"}), values);

    // Without a size, a section longer than 32767 characters comes back whole. (Wine
    // leaves WriteProfileSection undone, so the section goes in by our own write.)
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    std::wstring big;
    for (int i = 0; i < 2000; ++i) big += L"key" + std::to_wstring(i) + L"=" + std::wstring(20, L'v') + L'\0';
    ASSERT_TRUE(ini.WriteSection(std::wstring(windows) + L"\\win.ini", section, big + L'\0'));
    EXPECT_EQ(2000, ini.CountWinIniSectionLines(section));
    EXPECT_TRUE(big == ini.ReadWinIniSection(section));
    EXPECT_EQ(2, ini.CountWinIniSectionLines(section, 30));  // one line whole, the next cut
    WriteProfileStringW(section.c_str(), nullptr, nullptr);
    EXPECT_EQ(0, ini.CountWinIniSectionLines(section));
}
