// The proxy the user's Internet Options give an address, read as Windows keeps them:
// the settings through WinHTTP where Windows has it (the Internet Settings registry
// values where it has not), an automatic configuration (a script, or detection)
// asked through WinHTTP.
#pragma once
#include <string>

#include "sys/proxy_rules.h"

namespace sys {

struct ProxySettings {
    bool autoDetect = false;
    std::wstring autoConfigUrl;  // the script's address; empty for none
    ProxyRoute manual;           // the proxy set by hand and its bypass list; empty servers: none
};

ProxySettings UserProxySettings();

// The route for url: an automatic configuration first, then, when it gives no
// answer, the proxy set by hand unless the url's host bypasses it; direct (empty
// servers) when nothing applies. Asking a script or detecting one can take seconds:
// not on a window's thread.
ProxyRoute ProxyRouteFor(const std::wstring& url);

}  // namespace sys
