/*
 * Finds which proxy the current user's Internet Options give an address. UserProxySettings reads
 * those options through WinHTTP, or from the Internet Settings registry values when WinHTTP or its
 * function is absent or fails. ProxyRouteFor takes the settings, asks WinHTTP's automatic lookup
 * when detection or a script is set, and otherwise falls back to the proxy set by hand and its
 * bypass list. WinHTTP and each of its functions are looked up at run time, so a system without
 * them gives a direct or registry answer instead of failing to start.
 */
#include "sys/system_proxy.h"

#include <windows.h>
#include <winhttp.h>

#include "sys/registry.h"
#include "sys/system_dlls.h"

namespace sys {

namespace {

const wchar_t kInternetSettings[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\";

// WinHTTP is no known DLL: it is loaded from the system directory by full path, once.
HMODULE WinHttp() {
    // A function-local static is set on the first call only, so a null result is kept too and a
    // missing DLL is not looked for again.
    static HMODULE module = LoadSystemDll(L"winhttp.dll");
    return module;
}

template <typename Fn>
Fn WinHttpFunction(const char* name) {
    HMODULE m = WinHttp();
    // Null when WinHTTP did not load or lacks the function; every caller treats null as "not
    // available".
    return m ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

// Takes a text WinHTTP allocated, and frees it.
std::wstring Take(LPWSTR text) {
    // WinHTTP leaves absent fields null, which gives an empty string here and frees nothing.
    if (!text) return {};
    std::wstring taken = text;
    GlobalFree(text);
    return taken;
}

// Windows before WinHTTP: the values the Internet Options write beside their own record.
ProxySettings RegistrySettings() {
    ProxySettings s;
    std::string enable = ReadRegistryBytes(kCurrentUser, std::wstring(kInternetSettings) + L"ProxyEnable");
    // ProxyEnable counts as on when any byte is nonzero (a DWORD of 1 reads as 01 00 00 00); a
    // missing value reads as empty, so manual stays empty. autoDetect always stays false on this
    // path.
    if (enable.find_first_not_of('\0') != std::string::npos)
        s.manual = {ReadRegistryText(kCurrentUser, std::wstring(kInternetSettings) + L"ProxyServer"),
                    ReadRegistryText(kCurrentUser, std::wstring(kInternetSettings) + L"ProxyOverride")};
    s.autoConfigUrl = ReadRegistryText(kCurrentUser, std::wstring(kInternetSettings) + L"AutoConfigURL");
    return s;
}

// What an automatic configuration says for url; false when it cannot say.
bool AutomaticRoute(const std::wstring& url, const ProxySettings& settings, ProxyRoute& route) {
    using Open = HINTERNET(WINAPI*)(LPCWSTR, DWORD, LPCWSTR, LPCWSTR, DWORD);
    using SetTimeouts = BOOL(WINAPI*)(HINTERNET, int, int, int, int);
    using GetProxyForUrl = BOOL(WINAPI*)(HINTERNET, LPCWSTR, WINHTTP_AUTOPROXY_OPTIONS*, WINHTTP_PROXY_INFO*);
    using Close = BOOL(WINAPI*)(HINTERNET);
    auto open = WinHttpFunction<Open>("WinHttpOpen");
    auto setTimeouts = WinHttpFunction<SetTimeouts>("WinHttpSetTimeouts");
    auto getProxy = WinHttpFunction<GetProxyForUrl>("WinHttpGetProxyForUrl");
    auto close = WinHttpFunction<Close>("WinHttpCloseHandle");
    // All four are needed; any missing gives false, and ProxyRouteFor then uses the proxy set by
    // hand.
    if (!open || !setTimeouts || !getProxy || !close) return false;
    // The session has no proxy of its own, so fetching the script goes direct.
    HINTERNET session = open(L"KorvelQuillbox", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session) return false;
    setTimeouts(session, 10000, 10000, 10000, 10000);  // a script that does not come
    WINHTTP_AUTOPROXY_OPTIONS options = {};
    if (settings.autoDetect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    if (!settings.autoConfigUrl.empty()) {
        options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = settings.autoConfigUrl.c_str();
    }
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info = {};
    bool answered = getProxy(session, url.c_str(), &options, &info) != FALSE;
    // Both texts are taken before answered is checked, so they are freed either way; info was
    // zeroed, so a failed call leaves nulls and empty strings.
    std::wstring servers = Take(info.lpszProxy), bypass = Take(info.lpszProxyBypass);
    close(session);
    if (!answered) return false;
    route = {};
    // A direct answer leaves route empty but still returns true, so ProxyRouteFor goes direct
    // without trying the proxy set by hand.
    if (info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) route = {servers, bypass};
    return true;
}

}  // namespace

ProxySettings UserProxySettings() {
    using GetConfig = BOOL(WINAPI*)(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG*);
    auto getConfig = WinHttpFunction<GetConfig>("WinHttpGetIEProxyConfigForCurrentUser");
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config = {};
    if (!getConfig || !getConfig(&config)) return RegistrySettings();
    ProxySettings s;
    s.autoDetect = config.fAutoDetect != FALSE;
    s.autoConfigUrl = Take(config.lpszAutoConfigUrl);
    s.manual = {Take(config.lpszProxy), Take(config.lpszProxyBypass)};
    return s;
}

ProxyRoute ProxyRouteFor(const std::wstring& url) {
    std::wstring scheme, host;
    // An address that does not split is routed direct; the host is what the bypass list is matched
    // against.
    if (!SplitUrl(url, scheme, host)) return {};
    ProxySettings settings = UserProxySettings();
    ProxyRoute route;
    // Example: a script address whose server does not answer makes AutomaticRoute false, and the
    // code falls through to the proxy set by hand.
    if ((settings.autoDetect || !settings.autoConfigUrl.empty()) && AutomaticRoute(url, settings, route))
        return route;
    if (BypassesProxy(settings.manual.bypass, host)) return {};
    return settings.manual;
}

}  // namespace sys
