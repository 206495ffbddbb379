/*
 * Interprets the texts of Windows' proxy settings without calling Windows. ProxyListEntries splits
 * a list, and ProxyServerForScheme and BypassesProxy read the server and bypass lists. SplitUrl
 * gives the lowercase scheme and host these rules are applied to.
 */
#include "sys/proxy_rules.h"

#include <vector>

#include "sys/text.h"

namespace sys {

namespace {

// "http://proxy:8080/" -> "proxy:8080".
std::wstring WithoutSchemeAndPath(std::wstring_view server) {
    size_t scheme = server.find(L"://");
    if (scheme != std::wstring_view::npos) server.remove_prefix(scheme + 3);
    // Only the text before the first '/' after the scheme stays; a server without "://" is cut the
    // same way.
    return std::wstring(server.substr(0, server.find(L'/')));
}

// pattern, '*' standing for any run, matches all of text (both in lower case).
bool WildcardMatch(std::wstring_view pattern, std::wstring_view text) {
    // On a mismatch after a '*', that star takes one more character and matching restarts after
    // it. "*.example.com" against "a.example.com" fails at 'a'; the star then absorbs 'a' and the
    // rest matches.
    size_t p = 0, t = 0, star = std::wstring_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::wstring_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

}  // namespace

std::vector<std::wstring> ProxyListEntries(std::wstring_view list) {
    std::vector<std::wstring> entries;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find_first_of(L"; \t\r\n", at);
        if (end == std::wstring_view::npos) end = list.size();
        // Adjacent separators, as in "a;;b" or "a; b", give no empty entry.
        if (end > at) entries.emplace_back(list.substr(at, end - at));
        at = end + 1;
    }
    return entries;
}

std::wstring ProxyServerForScheme(std::wstring_view servers, std::wstring_view scheme) {
    for (const std::wstring& entry : ProxyListEntries(servers)) {
        size_t equals = entry.find(L'=');
        // An entry without "=" serves every scheme, and it wins even over a later entry for the
        // scheme itself.
        if (equals == std::wstring::npos) return WithoutSchemeAndPath(entry);
        if (EqualsNoCase(std::wstring_view(entry).substr(0, equals), scheme))
            return WithoutSchemeAndPath(std::wstring_view(entry).substr(equals + 1));
    }
    return {};
}

bool BypassesProxy(std::wstring_view bypass, std::wstring_view host) {
    std::wstring lowerHost = AsciiLower(host);
    for (const std::wstring& entry : ProxyListEntries(bypass)) {
        std::wstring pattern = AsciiLower(entry);
        if (pattern == L"<local>") {
            // An empty host never counts as local.
            if (!lowerHost.empty() && lowerHost.find(L'.') == std::wstring::npos) return true;
        } else if (WildcardMatch(WithoutSchemeAndPath(pattern), lowerHost)) {
            return true;
        }
    }
    return false;
}

bool SplitUrl(std::wstring_view url, std::wstring& scheme, std::wstring& host) {
    std::wstring_view u = url;
    while (!u.empty() && u.front() <= L' ') u.remove_prefix(1);
    size_t colon = u.find(L"://");
    if (colon == 0 || colon == std::wstring_view::npos) return false;
    std::wstring_view authority = u.substr(colon + 3);
    authority = authority.substr(0, authority.find_first_of(L"/?#"));
    // Everything up to the last '@' is user information and is dropped.
    size_t at = authority.rfind(L'@');
    if (at != std::wstring_view::npos) authority.remove_prefix(at + 1);
    std::wstring_view name;
    if (!authority.empty() && authority.front() == L'[') {
        size_t close = authority.find(L']');
        if (close == std::wstring_view::npos) return false;
        // "[::1]:8080" gives "::1": a bracketed IPv6 address keeps its colons, and the port after
        // ']' is dropped.
        name = authority.substr(1, close - 1);
    } else {
        name = authority.substr(0, authority.find(L':'));
    }
    if (name.empty()) return false;
    scheme = AsciiLower(u.substr(0, colon));
    host = AsciiLower(name);
    return true;
}

}  // namespace sys
