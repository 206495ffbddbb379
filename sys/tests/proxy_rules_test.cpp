#include "sys/proxy_rules.h"

#include <gtest/gtest.h>

namespace sys {
namespace {

TEST(ProxyRules, TheServerForAScheme) {
    struct Case {
        const wchar_t* servers;
        const wchar_t* scheme;
        const wchar_t* server;
    } cases[] = {
        {L"proxy:8080", L"https", L"proxy:8080"},  // one for every scheme
        {L"http://proxy:8080/", L"http", L"proxy:8080"},
        {L"http=h:1;https=s:2;ftp=f:3", L"https", L"s:2"},
        {L"HTTP=h:1 ftp=f:3", L"http", L"h:1"},  // blanks separate too; names in any case
        {L"http=h:1;ftp=f:3", L"https", L""},    // https goes direct
        {L"socks=s:1080", L"http", L""},         // aria2c has no SOCKS
        {L"first:1;second:2", L"ftp", L"first:1"},
        {L"", L"http", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(ProxyServerForScheme(c.servers, c.scheme), c.server) << c.servers;
}

TEST(ProxyRules, BypassEntriesMatchTheWholeHost) {
    struct Case {
        const wchar_t* bypass;
        const wchar_t* host;
        bool direct;
    } cases[] = {
        {L"127.0.0.1", L"127.0.0.1", true},
        {L"127.0.0.1", L"127.0.0.10", false},
        {L"*.Example.com", L"dl.example.COM", true},
        {L"*.example.com", L"example.com", false},
        {L"10.*;192.168.*", L"192.168.4.5", true},
        {L"*mirror*", L"cn-mirror-2.net", true},
        {L"<local>", L"intranet", true},
        {L"<local>", L"intranet.corp", false},
        {L"http://files.example.com", L"files.example.com", true},
        {L"files.example.com", L"files.example.com.evil.net", false},
        {L"", L"anything", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BypassesProxy(c.bypass, c.host), c.direct) << c.bypass << " " << c.host;
}

TEST(ProxyRules, SchemeAndHostOfAnAddress) {
    struct Case {
        const wchar_t* url;
        const wchar_t* scheme;
        const wchar_t* host;
    } cases[] = {
        {L"HTTP://Dl.Example.com:8080/a/b.iso?x=1", L"http", L"dl.example.com"},
        {L"https://user:pass@host/x", L"https", L"host"},
        {L"ftp://[::1]:21/x", L"ftp", L"::1"},
        {L"  http://host", L"http", L"host"},
    };
    for (const Case& c : cases) {
        std::wstring scheme, host;
        ASSERT_TRUE(SplitUrl(c.url, scheme, host)) << c.url;
        EXPECT_EQ(scheme, c.scheme);
        EXPECT_EQ(host, c.host);
    }
    std::wstring scheme, host;
    for (const wchar_t* no : {L"C:\\file.iso", L"http://", L"://host", L"http://[::1/x"})
        EXPECT_FALSE(SplitUrl(no, scheme, host)) << no;
}

}  // namespace
}  // namespace sys
