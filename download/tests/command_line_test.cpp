/*
 * Checks the argument list DownloaderArguments builds from a DownloaderCommand. It covers the
 * fixed options and their order, and where a checksum, extra addresses and a proxy go. On Windows
 * it also checks that joining the list with sys::JoinArguments and splitting it again with
 * CommandLineToArgvW gives the same list back.
 */
#include "download/command_line.h"
#include "sys/arguments.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace download {
namespace {

// This is the baseline each case starts from, changing one field at a time.
DownloaderCommand Typical() {
    DownloaderCommand c;
    c.executable = L"C:\\windows\\Temp\\Vuoaria2c.exe";
    c.outputName = L"Win10.iso";
    c.url = L"http://example.com/Win10.iso";
    c.allocation = L"falloc";
    c.directory = L"D:\\ZEZurarozu\\Images\\";
    return c;
}

TEST(DownloaderCommandLine, FixedOptionsInOrderWithCertificatesCheckedAndBadServersRetried) {
    std::vector<std::wstring> expected = {L"C:\\windows\\Temp\\Vuoaria2c.exe",
                                          L"-oWin10.iso",
                                          L"http://example.com/Win10.iso",
                                          L"-s",
                                          L"16",
                                          L"-x",
                                          L"16",
                                          L"-j",
                                          L"25",
                                          L"--file-allocation=falloc",
                                          L"--save-not-found=false",
                                          L"--always-resume=false",
                                          L"--auto-save-interval=10",
                                          L"--auto-file-renaming=false",
                                          L"--allow-overwrite=true",
                                          L"--no-file-allocation-limit=900M",
                                          L"--connect-timeout=20",
                                          L"--timeout=20",
                                          L"--max-tries=5",
                                          L"--retry-wait=3",
                                          L"--min-split-size=1M",
                                          L"--remote-time=true",
                                          L"--continue=true",
                                          L"--dir=D:\\ZEZurarozu\\Images\\",
                                          L"--no-conf=true",
                                          L"--no-netrc=true",
                                          L"--enable-rpc=false",
                                          L"--check-certificate=true"};
    // The whole list is compared, so any change of order or value fails.
    EXPECT_EQ(DownloaderArguments(Typical()), expected);

    // A checksum of blanks adds nothing; a real one comes before --continue.
    DownloaderCommand c = Typical();
    c.checksum = L"  \t";
    EXPECT_EQ(DownloaderArguments(c).size(), expected.size());
    c.checksum = L"0123456789abcdef0123456789abcdef";
    std::vector<std::wstring> args = DownloaderArguments(c);
    ASSERT_EQ(args.size(), expected.size() + 1);
    // The checksum sits seven from the end because six arguments follow it, from --continue to
    // --check-certificate. A 32-digit value gets "md5=" before it.
    EXPECT_EQ(args[args.size() - 7], L"--checksum=md5=0123456789abcdef0123456789abcdef");

    // More addresses of the file follow the first, before any option.
    c = Typical();
    c.mirrors = {L"http://mirror.example.com/Win10.iso", L"ftp://third.example.com/Win10.iso"};
    args = DownloaderArguments(c);
    ASSERT_EQ(args.size(), expected.size() + 2);
    // The executable and the -o name come first, so the three addresses take positions 2 to 4.
    EXPECT_EQ(
        std::vector<std::wstring>(args.begin() + 2, args.begin() + 5),
        (std::vector<std::wstring>{L"http://example.com/Win10.iso", L"http://mirror.example.com/Win10.iso",
                                   L"ftp://third.example.com/Win10.iso"}));
    // The first option follows directly after the last address.
    EXPECT_EQ(args[5], L"-s");

    // Windows' proxy, last of all.
    c = Typical();
    c.proxy = {L"p:1", L""};
    EXPECT_EQ(DownloaderArguments(c).back(), L"--all-proxy=http://p:1");
}

#ifdef _WIN32
// Whatever a catalog value holds, the downloader reads back exactly the arguments
// built: nothing in it becomes an option, an argument or a command of its own.
TEST(DownloaderCommandLine, HostileValuesComeBackAsOneArgumentEach) {
    // These values mix embedded quotes, backslashes before a quote and at the end, shell and
    // variable characters, option-like text, runs of spaces, and non-ASCII names.
    const wchar_t* hostile[] = {
        L"http://h/a\" --dir=C:\\ -o \"evil",
        L"http://h/a\\\" --dir=C:\\\\",
        L"http://h/a & del /q C:\\* & \"",
        L"http://h/a | calc",
        L"http://h/ends with backslash\\",
        L"http://h/ends with backslashes and quote\\\\\"",
        L"--dir=C:\\",
        L"  spaced   out  ",
        L"%TEMP% ^& !x! `y` $(z)",
        L"中文 名称.iso",
    };
    for (const wchar_t* value : hostile) {
        DownloaderCommand c = Typical();
        c.url = value;
        c.mirrors = {value};
        c.outputName = value;
        // The directory also carries an embedded quote and ends in a backslash, so quoting and
        // trailing backslashes are tested together.
        c.directory = std::wstring(L"D:\\dir with \"quote\\") + value + L"\\";
        std::vector<std::wstring> args = DownloaderArguments(c);
        std::wstring line = sys::JoinArguments(args);
        int argc = 0;
        // CommandLineToArgvW applies Windows' usual argument splitting, which the downloader's own
        // parsing is taken to match.
        wchar_t** argv = CommandLineToArgvW(line.c_str(), &argc);
        ASSERT_TRUE(argv);
        std::vector<std::wstring> back(argv, argv + argc);
        // The array from CommandLineToArgvW is freed with LocalFree.
        LocalFree(argv);
        // The value is streamed into the failure message, so a failing case names itself.
        EXPECT_EQ(back, args) << value;
    }
}
#endif

}  // namespace
}  // namespace download
