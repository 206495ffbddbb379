// What Windows' proxy settings mean for one address, decided apart from Windows so
// every rule can be tried anywhere. The texts are in the form the Internet Options
// keep them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace sys {

// The proxies for one address, as Windows' settings name them.
struct ProxyRoute {
    // "host:port" for every scheme, or per scheme "http=host:port;https=host:port";
    // empty: direct.
    std::wstring servers;
    // The hosts that go direct: "*.example.com;10.*;<local>".
    std::wstring bypass;
};

// The entries of either list: Windows separates them with ";", and accepts blanks too.
std::vector<std::wstring> ProxyListEntries(std::wstring_view list);

// The server that servers names for a scheme ("http", "https", "ftp"), as host:port
// without any "http://" before it; empty when it names none (a "socks=" entry alone,
// say). The first entry that applies wins.
std::wstring ProxyServerForScheme(std::wstring_view servers, std::wstring_view scheme);

// The host goes direct by the bypass list: each entry is matched whole against the
// host, without regard to case, "*" standing for any run of characters; "<local>"
// stands for every host without a dot.
bool BypassesProxy(std::wstring_view bypass, std::wstring_view host);

// The scheme and host of a URL, in lower case, without user, port or brackets;
// false when it is no "scheme://host..." URL.
bool SplitUrl(std::wstring_view url, std::wstring& scheme, std::wstring& host);

}  // namespace sys
