/*
 * Turns Windows' proxy route into aria2c's own options. OwnOptions sets the fixed options, then
 * the proxy servers per scheme, then the bypass list. BypassList rewrites that list entry by
 * entry, and AddressBlock turns IP prefixes that end in a wildcard into address blocks.
 */
#include "download/downloader_options.h"

#include "sys/text.h"

namespace download {

namespace {

// "10.*" -> "10.0.0.0/8", "192.168.1.*" -> "192.168.1.0/24"; empty for anything else.
std::wstring AddressBlock(const std::wstring& entry) {
    if (entry.size() < 3 || entry.compare(entry.size() - 2, 2, L".*") != 0) return {};
    std::wstring known = entry.substr(0, entry.size() - 2);
    int parts = 1, digits = 0, value = 0;
    for (wchar_t c : known) {
        if (c == L'.') {
            if (digits == 0) return {};
            ++parts;
            digits = value = 0;
        } else if (c >= L'0' && c <= L'9' && digits < 3) {
            ++digits;
            value = value * 10 + (c - L'0');
            if (value > 255) return {};
        } else {
            return {};
        }
    }
    // Rejects a known part that ends in a dot, and four known parts, which leave no octet for the
    // wildcard.
    if (digits == 0 || parts > 3) return {};
    std::wstring block = known;
    for (int i = parts; i < 4; ++i) block += L".0";
    return block + L"/" + std::to_wstring(parts * 8);
}

}  // namespace

std::wstring BypassList(const std::wstring& bypass) {
    std::wstring list;
    for (std::wstring entry : sys::ProxyListEntries(bypass)) {
        entry = sys::AsciiLower(entry);
        size_t scheme = entry.find(L"://");
        // The scheme is dropped, so the entry names the host alone.
        if (scheme != std::wstring::npos) entry.erase(0, scheme + 3);
        std::wstring block = AddressBlock(entry);
        if (!block.empty())
            entry = block;
        else if (entry.compare(0, 2, L"*.") == 0)
            entry.erase(0, 1);  // aria2c: ".example.com" is every host below it
        // No form in aria2c (other wildcards, "<local>"), or its separator inside.
        bool expressible = !entry.empty() && entry.find_first_of(L"*<>,") == std::wstring::npos;
        for (wchar_t c : entry) expressible = expressible && c > L' ';
        if (!expressible) continue;
        list += (list.empty() ? L"" : L",") + entry;
    }
    return list;
}

std::vector<std::wstring> OwnOptions(const sys::ProxyRoute& route) {
    std::vector<std::wstring> options = {L"--no-conf=true", L"--no-netrc=true", L"--enable-rpc=false",
                                         L"--check-certificate=true"};
    const wchar_t* schemes[] = {L"http", L"https", L"ftp"};
    std::wstring servers[3];
    for (int i = 0; i < 3; ++i) servers[i] = sys::ProxyServerForScheme(route.servers, schemes[i]);
    if (servers[0].empty() && servers[1].empty() && servers[2].empty()) return options;
    // When all three servers are empty, the function has already returned, so equal servers here
    // are set and become one option. A mix takes the per-scheme branch, which skips the empty
    // ones.
    if (servers[0] == servers[1] && servers[1] == servers[2]) {
        options.push_back(L"--all-proxy=http://" + servers[0]);
    } else {
        for (int i = 0; i < 3; ++i)
            if (!servers[i].empty())
                options.push_back(L"--" + std::wstring(schemes[i]) + L"-proxy=http://" + servers[i]);
    }
    // Reached only when some proxy is set: a direct route gets no bypass list.
    std::wstring bypass = BypassList(route.bypass);
    if (!bypass.empty()) options.push_back(L"--no-proxy=" + bypass);
    return options;
}

}  // namespace download
