/*
 * Checks on their own the translation of a Windows proxy route and environment for the downloader.
 * OwnOptions always yields kOwn first and, for a usable proxy, the proxy options after it.
 * BypassList rewrites a Windows bypass list into comma-joined hosts and CIDR ranges.
 * DownloaderEnvironment drops proxy and home variables from a NUL-separated environment block.
 */
#include "download/downloader_environment.h"
#include "download/downloader_options.h"

#include <gtest/gtest.h>

namespace download {
namespace {

using Options = std::vector<std::wstring>;

const Options kOwn = {L"--no-conf=true", L"--no-netrc=true", L"--enable-rpc=false",
                      L"--check-certificate=true"};

Options OwnPlus(Options more) {
    Options all = kOwn;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// A route with no servers is direct, so its bypass list is not used; a socks-only list yields no
// proxy option.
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
    for (const Case& c : cases) EXPECT_EQ(OwnOptions(c.route), c.options) << c.route.servers;
}

// Wildcard octets become CIDR: "192.168.*" gives /16, "10.1.2.*" gives /24; an entry like "300.*"
// is not an address and is dropped.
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
    for (const Case& c : cases) EXPECT_EQ(BypassList(c.windows), c.aria2c) << c.windows;
}

TEST(DownloaderOptions, EnvironmentWithoutProxyAndHomeVariables) {
    using namespace std::string_literals;
    std::wstring entries =
        L"=C:=C:\\work\0PATH=C:\\windows\0Http_Proxy=socks5://127.0.0.1:1\0"
        L"HOME=/root\0HOMEPATH=\\Users\\me\0no_proxy=*\0HTTP_PROXY_USER=kept\0"s;
    // The "=C:" entry stays, since only proxy and home names are matched, case-insensitively.
    EXPECT_EQ(DownloaderEnvironment(entries),
              L"=C:=C:\\work\0PATH=C:\\windows\0HOMEPATH=\\Users\\me\0HTTP_PROXY_USER=kept\0"s);
    EXPECT_EQ(DownloaderEnvironment(L"HOME=x\0"s), L"\0"s);  // nothing left: still not the program's
}

}  // namespace
}  // namespace download
