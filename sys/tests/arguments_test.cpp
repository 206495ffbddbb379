#include "sys/arguments.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace sys {
namespace {

TEST(Arguments, QuotesEveryArgumentByTheWindowsRules) {
    struct Case {
        const wchar_t* argument;
        const wchar_t* quoted;
    } cases[] = {
        {L"plain", L"\"plain\""},
        {L"", L"\"\""},
        {L"two words", L"\"two words\""},
        {L"--dir=D:\\ZEZurarozu\\", L"\"--dir=D:\\ZEZurarozu\\\\\""},  // trailing backslash doubled
        {L"a\\b\\c", L"\"a\\b\\c\""},                                  // others stay single
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"x\\\"y", L"\"x\\\\\\\"y\""},  // backslash before a quote: 2n+1
    };
    for (const Case& c : cases) EXPECT_EQ(QuoteArgument(c.argument), c.quoted) << c.argument;
    EXPECT_EQ(JoinArguments({L"a b", L"c"}), L"\"a b\" \"c\"");
    EXPECT_EQ(JoinArguments({L"a", std::wstring(L"b\0--dir=C:\\", 12)}), L"");  // a NUL would cut the line
}

TEST(Arguments, SplitsLikeTheSystem) {
    const wchar_t* lines[] = {
        L"prog a b",
        L"\"C:\\Program Files\\K\\k.exe\" \"/CATALOG:C:\\My Files\\cat.ini\"",
        L"k.exe /catalog:\"D:\\a b\\c.ini\" /other",
        L"k.exe a\\\\\"b c\" d",  // 2n backslashes before a quote: n, then the quote opens
        L"k.exe a\\\"b",          // 2n+1: n and a literal quote
        L"k.exe \"\" x",          // an empty argument
        L"k.exe  \t spaced\t",
    };
    for (const wchar_t* line : lines) {
        std::vector<std::wstring> mine = SplitArguments(line);
#ifdef _WIN32
        int argc = 0;
        wchar_t** argv = CommandLineToArgvW(line, &argc);
        ASSERT_TRUE(argv);
        std::vector<std::wstring> system(argv, argv + argc);
        LocalFree(argv);
        EXPECT_EQ(mine, system) << line;
#endif
        EXPECT_EQ(SplitArguments(JoinArguments(mine)), mine) << line;
    }
}

}  // namespace
}  // namespace sys
