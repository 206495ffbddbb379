/*
 * Checks how a download becomes the downloader's argument list and environment.
 * DownloaderArguments lays out the executable, output name, addresses, a fixed option block, the
 * directory, then the own options and any proxy. IsAcceptableAddress and WithAddresses filter and
 * split catalog addresses, and AllocationMethod picks the allocation from the file system.
 * OwnOptions, BypassList and DownloaderEnvironment turn Windows proxy settings into options and
 * strip variables. On Windows, a round trip through sys::JoinArguments and CommandLineToArgvW
 * shows that each argument survives quoting as exactly one argument.
 */
#include "download/downloader_command.h"
#include "sys/arguments.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace download {
namespace {

using Options = std::vector<std::wstring>;

// The options the expected lists end with when no proxy applies: no config or netrc file is read,
// no RPC interface is opened, and certificates are checked.
const Options kOwn = {L"--no-conf=true", L"--no-netrc=true", L"--enable-rpc=false",
                      L"--check-certificate=true"};

// Appends a case's proxy options after kOwn, the order OwnOptions is expected to produce.
Options OwnPlus(Options more) {
    Options all = kOwn;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// Fills only the fields the fixed layout needs; checksum, mirrors and proxy stay at their defaults
// so each check below adds one at a time.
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
                                          L"--max-tries=3",
                                          L"--retry-wait=1",
                                          L"--min-split-size=1M",
                                          L"--remote-time=true",
                                          L"--continue=true",
                                          L"--dir=D:\\ZEZurarozu\\Images\\",
                                          L"--no-conf=true",
                                          L"--no-netrc=true",
                                          L"--enable-rpc=false",
                                          L"--check-certificate=true"};
    // 28 entries: the executable, "-o" with the name attached, the URL, the split, connection and
    // job counts, the fixed options, "--dir", then kOwn.
    EXPECT_EQ(DownloaderArguments(Typical()), expected);

    // A checksum of blanks adds nothing; a real one comes before --continue.
    DownloaderCommand c = Typical();
    // Blanks and a tab alone count as no checksum, so the size stays 28.
    c.checksum = L"  \t";
    EXPECT_EQ(DownloaderArguments(c).size(), expected.size());
    c.checksum = L"0123456789abcdef0123456789abcdef";
    std::vector<std::wstring> args = DownloaderArguments(c);
    ASSERT_EQ(args.size(), expected.size() + 1);
    // 29 entries now; the last seven are the checksum, --continue, --dir and the four of kOwn, so
    // the checksum sits at index 22 with "md5=" put before the value.
    EXPECT_EQ(args[args.size() - 7], L"--checksum=md5=0123456789abcdef0123456789abcdef");

    // More addresses of the file follow the first, before any option.
    c = Typical();
    // Two mirrors grow the list from 28 to 30.
    c.mirrors = {L"http://mirror.example.com/Win10.iso", L"ftp://third.example.com/Win10.iso"};
    args = DownloaderArguments(c);
    ASSERT_EQ(args.size(), expected.size() + 2);
    EXPECT_EQ(
        std::vector<std::wstring>(args.begin() + 2, args.begin() + 5),
        (std::vector<std::wstring>{L"http://example.com/Win10.iso", L"http://mirror.example.com/Win10.iso",
                                   L"ftp://third.example.com/Win10.iso"}));
    // Indexes 2 to 4 hold the three addresses, so the counts begin at 5.
    EXPECT_EQ(args[5], L"-s");

    // Windows' proxy, last of all.
    c = Typical();
    c.proxy = {L"p:1", L""};
    EXPECT_EQ(DownloaderArguments(c).back(), L"--all-proxy=http://p:1");
}

TEST(DownloaderCommandLine, OnlyWebAndFtpAddressesReachTheDownloader) {
    // Scheme case and surrounding blanks do not matter; a quote or "&" inside a URL is accepted
    // because quoting keeps it one argument (see the round-trip test).
    for (const wchar_t* ok :
         {L"http://h/x.iso", L"HTTPS://h/x", L"  ftp://h/x  ", L"sftp://h/x", L"http://h/a\" --dir=C:\\ & x"})
        EXPECT_TRUE(IsAcceptableAddress(ok)) << ok;
    // Refused: empty or blank text, text that starts like an option, local paths, file and magnet
    // schemes, a scheme with no host, an embedded line break, and no scheme at all.
    for (const wchar_t* bad : {L"", L"   ", L"--dir=C:\\", L"-o x http://h/x", L"C:\\x.iso", L"file:///C:/x",
                               L"http://", L"http://h/a\r\n--dir=C:\\", L"magnet:?xt=urn:x", L"h/x.iso"})
        EXPECT_FALSE(IsAcceptableAddress(bad)) << bad;
}

TEST(DownloaderCommandLine, AddressesTrimmedFirstAsTheUrlTheRestAsMirrors) {
    // Each address is trimmed of spaces, tabs and CR/LF; the first becomes the URL and the rest
    // become mirrors.
    DownloaderCommand c = WithAddresses(Typical(), {L" \thttp://a/x \r\n", L"http://b/x "});
    EXPECT_EQ(c.url, L"http://a/x");
    EXPECT_EQ(c.mirrors, std::vector<std::wstring>{L"http://b/x"});
    // Mirrors are replaced, not appended, when the command is reused.
    EXPECT_TRUE(WithAddresses(c, {L"http://c/x"}).mirrors.empty());  // not those of an earlier try
}

TEST(DownloaderCommandLine, AllocationFollowsTheFileSystem) {
    // Only "NTFS", in any case, gives falloc; "NTFS2", an empty name and other file systems give
    // prealloc.
    EXPECT_STREQ(AllocationMethod(L"NTFS"), L"falloc");
    EXPECT_STREQ(AllocationMethod(L"ntfs"), L"falloc");
    for (const wchar_t* other : {L"FAT32", L"exFAT", L"", L"NTFS2", L"ReFS"})
        EXPECT_STREQ(AllocationMethod(other), L"prealloc") << other;
}

TEST(DownloaderOptions, OwnOptionsThenWindowsProxy) {
    struct Case {
        sys::ProxyRoute route;
        Options options;
    } cases[] = {
        {{L"", L"*.example.com"}, kOwn},  // direct: no bypass list either
        {{L"proxy:3128", L""}, OwnPlus({L"--all-proxy=http://proxy:3128"})},
        {{L"proxy:3128", L"*.corp.net;10.*;<local>"},
         OwnPlus({L"--all-proxy=http://proxy:3128", L"--no-proxy=.corp.net,10.0.0.0/8"})},
        {{L"http=h:1;https=s:2", L""}, OwnPlus({L"--http-proxy=http://h:1", L"--https-proxy=http://s:2"})},
        {{L"socks=s:1080", L"x"}, kOwn},
    };
    // Empty servers means a direct route, so the bypass list is ignored; a "socks=" list adds
    // nothing.
    for (const Case& c : cases) EXPECT_EQ(OwnOptions(c.route), c.options) << c.route.servers;
}

TEST(DownloaderOptions, BypassListInTheDownloadersForm) {
    struct Case {
        const wchar_t* windows;
        const wchar_t* aria2c;
    } cases[] = {
        {L"Host.Example.com", L"host.example.com"},
        {L"*.example.com", L".example.com"},
        {L"192.168.*; 10.1.2.*", L"192.168.0.0/16,10.1.2.0/24"},
        {L"http://files.corp", L"files.corp"},
        {L"<local>;<-loopback>;*mirror*;a*.b;1.2.3.4.*;300.*", L""},  // no form for these
        {L"", L""},
    };
    // Hosts are lowercased, a leading "*" becomes a leading dot, trailing ".*" octets become a
    // CIDR (two octets give /16, three give /24), schemes are stripped and entries are
    // comma-joined; forms with no equivalent are dropped.
    for (const Case& c : cases) EXPECT_EQ(BypassList(c.windows), c.aria2c) << c.windows;
}

TEST(DownloaderOptions, EnvironmentWithoutProxyAndHomeVariables) {
    using namespace std::string_literals;
    // A NUL-separated block; Http_Proxy, HOME and no_proxy go whatever their case, while HOMEPATH
    // and HTTP_PROXY_USER stay because only whole names match.
    std::wstring entries =
        L"=C:=C:\\work\0PATH=C:\\windows\0Http_Proxy=socks5://127.0.0.1:1\0"
        L"HOME=/root\0HOMEPATH=\\Users\\me\0no_proxy=*\0HTTP_PROXY_USER=kept\0"s;
    EXPECT_EQ(DownloaderEnvironment(entries),
              L"=C:=C:\\work\0PATH=C:\\windows\0HOMEPATH=\\Users\\me\0HTTP_PROXY_USER=kept\0"s);
    // With every entry removed, the result is a lone NUL, still a block of its own.
    EXPECT_EQ(DownloaderEnvironment(L"HOME=x\0"s), L"\0"s);  // nothing left: still not the program's
}

#ifdef _WIN32
// Whatever a catalog value holds, the downloader reads back exactly the arguments
// built: nothing in it becomes an option, an argument or a command of its own.
TEST(DownloaderCommandLine, HostileValuesComeBackAsOneArgumentEach) {
    // Quotes, backslashes before quotes or at the end, shell metacharacters, a leading dash, runs
    // of spaces and non-ASCII text.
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
        // Each value goes into the URL, a mirror, the output name and a directory that itself
        // holds a quote, all at once.
        c.directory = std::wstring(L"D:\\dir with \"quote\\") + value + L"\\";
        std::vector<std::wstring> args = DownloaderArguments(c);
        std::wstring line = sys::JoinArguments(args);
        int argc = 0;
        // CommandLineToArgvW applies the Windows splitting rules, so equal lists prove no value
        // split or merged.
        wchar_t** argv = CommandLineToArgvW(line.c_str(), &argc);
        ASSERT_TRUE(argv);
        std::vector<std::wstring> back(argv, argv + argc);
        // The array CommandLineToArgvW returns must be freed with LocalFree.
        LocalFree(argv);
        EXPECT_EQ(back, args) << value;
    }
}
#endif

}  // namespace
}  // namespace download
