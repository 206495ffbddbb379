// The downloader's options of this program's own, beside those of the command line
// as designed: aria2c reads no configuration, .netrc or control connection of the
// user's, checks certificates, and takes its proxy from Windows' settings.
#pragma once
#include <string>
#include <vector>

#include "sys/proxy_rules.h"

namespace download {

// "--no-conf=true", ..., then the proxy of the route: one "--all-proxy" when every
// scheme has the same, else one option per scheme that has one, and the bypass
// list as "--no-proxy" (BypassList). Nothing about proxies for a direct route.
std::vector<std::wstring> OwnOptions(const sys::ProxyRoute& route);

// Windows' bypass list in aria2c's form, comma-separated: "*.example.com" becomes
// ".example.com", "10.*" becomes "10.0.0.0/8"; entries aria2c has no form for
// ("<local>", other wildcards) are left out: the download's own host is judged by
// Windows' rules before aria2c is asked (sys::ProxyRouteFor).
std::wstring BypassList(const std::wstring& bypass);

}  // namespace download
