#include "sys/registry.h"

#include <gtest/gtest.h>

#include "sys/gbk.h"
#include "sys/text.h"
#include "sys/win_handle.h"
#include "tests/support/test_support.h"

namespace {

// A key of the tests' own, so parallel test programs never meet on ZovVuo.
const wchar_t kKey[] = L"SOFTWARE\\KorvelQuillboxSysTest";
const wchar_t kUserKey[] = L"KorvelQuillboxSysTest";

void DeleteKey(HKEY root, const wchar_t* path) {
    using Fn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
    auto deleteKeyEx = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"advapi32.dll"), "RegDeleteKeyExW")));
    ASSERT_TRUE(deleteKeyEx != nullptr);
    deleteKeyEx(root, path, KEY_WOW64_64KEY, 0);
    deleteKeyEx(root, path, KEY_WOW64_32KEY, 0);
}

class RegistryTest : public testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean() {
        DeleteKey(HKEY_LOCAL_MACHINE, kKey);
        DeleteKey(HKEY_CURRENT_USER, kUserKey);
    }
    static std::wstring Path(const std::wstring& value) { return std::wstring(kKey) + L"\\" + value; }

    // The value as stored, read past this program's own code.
    struct Stored {
        LONG status = -1;
        DWORD type = 0;
        std::string data;
    };
    static Stored QueryRaw(REGSAM view, const wchar_t* name, bool narrow = false) {
        Stored s;
        sys::RegKey key;
        s.status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE | view, key.out());
        if (s.status != ERROR_SUCCESS) return s;
        char buf[512];
        DWORD size = sizeof buf;
        std::string nameA = sys::ToGbk(name);
        s.status = narrow ? RegQueryValueExA(key.get(), nameA.c_str(), nullptr, &s.type, (BYTE*)buf, &size)
                          : RegQueryValueExW(key.get(), name, nullptr, &s.type, (BYTE*)buf, &size);
        if (s.status == ERROR_SUCCESS) s.data.assign(buf, size);
        return s;
    }
};

TEST_F(RegistryTest, MissingKeyOrValueReadsEmpty) {
    EXPECT_EQ(sys::ReadRegistryText(sys::kLocalMachine, Path(L"ZovPath")), L"");
    EXPECT_EQ(sys::ReadRegistryBytes(sys::kLocalMachine, Path(L"ZovPath")), "");
    ASSERT_TRUE(sys::WriteRegistryText(sys::kLocalMachine, kKey, L"Other", L"x"));
    EXPECT_EQ(sys::ReadRegistryText(sys::kLocalMachine, Path(L"ZovPath")), L"");
}

TEST_F(RegistryTest, RawTextRoundTripsAsGbkWithoutZero) {
    // On a code-page-936 system the ANSI view of the value is exactly the GBK bytes.
    ASSERT_EQ(GetACP(), 936u) << "the tests run with a Chinese locale";
    for (std::wstring text : {L"D:\\ZEZurarozu", L"E:\\下载\\系统镜像", L""}) {
        SCOPED_TRACE(sys::ToGbk(text));
        std::string gbk = sys::ToGbk(text);
        ASSERT_TRUE(sys::WriteRegistryValue(sys::kLocalMachine, kKey, L"ZovPath", gbk, REG_SZ, true, true));
        EXPECT_EQ(sys::ReadRegistryText(sys::kLocalMachine, Path(L"ZovPath")), text);
        EXPECT_EQ(sys::ReadRegistryBytes(sys::kLocalMachine, Path(L"ZovPath")), gbk);
        Stored ansi = QueryRaw(KEY_WOW64_64KEY, L"ZovPath", true);
        ASSERT_EQ(ansi.status, ERROR_SUCCESS);
        EXPECT_EQ(ansi.type, (DWORD)REG_SZ);
        EXPECT_EQ(ansi.data, gbk);
    }
}

TEST_F(RegistryTest, WriteOptionsShapeTheStoredData) {
    // Not raw: one zero is stored after the text.
    ASSERT_TRUE(sys::WriteRegistryValue(sys::kLocalMachine, kKey, L"Zero", "abc", REG_SZ, true, false));
    Stored zero = QueryRaw(KEY_WOW64_64KEY, L"Zero");
    EXPECT_EQ(zero.data, std::string("a\0b\0c\0\0\0", 8));
    EXPECT_EQ(sys::ReadRegistryText(sys::kLocalMachine, Path(L"Zero")), L"abc");

    // Type not given: REG_SZ whatever the type says.
    ASSERT_TRUE(
        sys::WriteRegistryValue(sys::kLocalMachine, kKey, L"Untyped", "abc", REG_BINARY, false, true));
    EXPECT_EQ(QueryRaw(KEY_WOW64_64KEY, L"Untyped").type, (DWORD)REG_SZ);

    // Other types keep their bytes; the text stops at the first zero.
    std::string bytes("\xC4\xE3\0tail", 7);
    ASSERT_TRUE(sys::WriteRegistryValue(sys::kLocalMachine, kKey, L"Binary", bytes, REG_BINARY, true, true));
    Stored binary = QueryRaw(KEY_WOW64_64KEY, L"Binary");
    EXPECT_EQ(binary.type, (DWORD)REG_BINARY);
    EXPECT_EQ(binary.data, bytes);
    EXPECT_EQ(sys::ReadRegistryBytes(sys::kLocalMachine, Path(L"Binary")), bytes);
    EXPECT_EQ(sys::ReadRegistryText(sys::kLocalMachine, Path(L"Binary")), L"你");
}

TEST_F(RegistryTest, TextOutsideGbkSurvives) {
    std::wstring text = L"D:\\한국어\\\U0001F600";
    ASSERT_TRUE(sys::WriteRegistryText(sys::kLocalMachine, kKey, L"ZovPath", text));
    EXPECT_EQ(sys::ReadRegistryText(sys::kLocalMachine, Path(L"ZovPath")), text);
    Stored stored = QueryRaw(KEY_WOW64_64KEY, L"ZovPath");
    EXPECT_EQ(stored.data.size(), text.size() * sizeof(wchar_t)) << "no terminating zero";
}

TEST_F(RegistryTest, PathSplitsIntoKeyAndValue) {
    ASSERT_TRUE(sys::WriteRegistryText(sys::kLocalMachine, kKey, L"", L"default"));
    ASSERT_TRUE(sys::WriteRegistryText(sys::kLocalMachine, kKey, L"Named", L"named"));
    ASSERT_TRUE(sys::WriteRegistryText(sys::kCurrentUser, kUserKey, L"", L"user default"));
    struct Case {
        int root;
        std::wstring path;
        std::wstring expected;
    } cases[] = {
        {sys::kLocalMachine, Path(L"Named"), L"named"},
        {sys::kLocalMachine, Path(L""), L"default"},     // ends in "\"
        {sys::kCurrentUser, kUserKey, L"user default"},  // no "\" at all
        {sys::kCurrentUser, std::wstring(kUserKey) + L"\\Named", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sys::ToGbk(c.path));
        EXPECT_EQ(sys::ReadRegistryText(c.root, c.path), c.expected);
    }
}

// On 32-bit Windows there is one registry, no views: values go there.
TEST_F(RegistryTest, ValuesLiveInThePlainRegistryOn32BitWindows) {
    if (test::OnWow64()) GTEST_SKIP() << "64-bit Windows";
    EXPECT_FALSE(sys::IsNative64());
    ASSERT_TRUE(sys::WriteRegistryText(sys::kLocalMachine, kKey, L"ZovPath", L"D:\\ZEZurarozu"));
    Stored plain = QueryRaw(0, L"ZovPath");
    ASSERT_EQ(plain.status, ERROR_SUCCESS);
    EXPECT_EQ(plain.data.size(), 13 * sizeof(wchar_t));
    EXPECT_EQ(sys::ReadRegistryText(sys::kLocalMachine, Path(L"ZovPath")), L"D:\\ZEZurarozu");
    EXPECT_EQ(sys::ReadRegistryBytes(sys::kLocalMachine, Path(L"ZovPath")), "D:\\ZEZurarozu");
}

TEST_F(RegistryTest, ValuesLiveInThe64BitView) {
    if (!test::OnWow64()) GTEST_SKIP() << "32-bit Windows has no 64-bit view";
    ASSERT_TRUE(sys::IsNative64());
    ASSERT_TRUE(sys::WriteRegistryText(sys::kLocalMachine, kKey, L"ZovPath", L"D:\\ZEZurarozu"));
    Stored native = QueryRaw(KEY_WOW64_64KEY, L"ZovPath");
    ASSERT_EQ(native.status, ERROR_SUCCESS);
    EXPECT_EQ(native.data.size(), 13 * sizeof(wchar_t));
    EXPECT_EQ(QueryRaw(KEY_WOW64_32KEY, L"ZovPath").status, ERROR_FILE_NOT_FOUND) << "not under Wow6432Node";
    // What only the 32-bit view holds is out of reach.
    sys::RegKey key32;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY,
                              nullptr, key32.out(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key32.get(), L"Only32", 0, REG_SZ, (const BYTE*)L"x", 4), ERROR_SUCCESS);
    EXPECT_EQ(sys::ReadRegistryText(sys::kLocalMachine, Path(L"Only32")), L"");
}

TEST(RegistryDeathTest, UnknownRootNumberStops) {
    EXPECT_DEATH(sys::ReadRegistryText(6, L"SOFTWARE\\x"), "");
    EXPECT_DEATH(sys::WriteRegistryText(0, L"SOFTWARE", L"x", L"y"), "");
}

}  // namespace
