// The downloader's own settings: Windows' proxy texts read and turned into aria2c's
// options, and the environment it runs in.
#include <cwctype>

#include "download/downloader_command.h"
#include "fuzz/fuzz_input.h"
#include "sys/proxy_rules.h"

namespace {

// Walks NUL-terminated entries and takes each name up to the first '=' found from index 1, so a
// leading '=' stays part of the name. Names are compared case-blind with towlower.
bool HasNoCase(const std::wstring& entries, const std::wstring& name) {
    for (size_t at = 0; at < entries.size();) {
        size_t end = entries.find(L'\0', at);
        std::wstring entry = entries.substr(at, end - at), head = entry.substr(0, entry.find(L'=', 1));
        bool same = head.size() == name.size();
        for (size_t i = 0; same && i < head.size(); ++i) same = towlower(head[i]) == towlower(name[i]);
        if (same) return true;
        at = end + 1;
    }
    return false;
}

void CheckRoute(fuzz::Input& in) {
    sys::ProxyRoute route{in.Text(40), in.Text(40)};
    for (const wchar_t* scheme : {L"http", L"https", L"ftp"}) {
        std::wstring server = sys::ProxyServerForScheme(route.servers, scheme);
        // For each scheme, the chosen server must hold no separator or blank and no scheme prefix.
        FUZZ_CHECK(server.find_first_of(L"; \t\r\n") == std::wstring::npos);
        FUZZ_CHECK(server.find(L"://") == std::wstring::npos);
    }
    // aria2c's list is one argument of comma-separated hosts, domains and blocks.
    std::wstring bypass = download::BypassList(route.bypass);
    FUZZ_CHECK(bypass.find_first_of(L"*<>; \t\r\n") == std::wstring::npos);
    FUZZ_CHECK(bypass.empty() || (bypass.front() != L',' && bypass.back() != L','));
    std::vector<std::wstring> options = download::OwnOptions(route);
    // At least four options are expected, the first turning off aria2c's config file.
    FUZZ_CHECK(options.size() >= 4 && options[0] == L"--no-conf=true");
    for (const std::wstring& option : options) FUZZ_CHECK(option.compare(0, 2, L"--") == 0);

    std::wstring host = in.Text(20);
    // A host can bypass the proxy only when the bypass text is non-empty.
    if (sys::BypassesProxy(route.bypass, host)) FUZZ_CHECK(!route.bypass.empty());
    std::wstring scheme, parsedHost;
    if (sys::SplitUrl(in.Text(40), scheme, parsedHost)) {
        FUZZ_CHECK(!scheme.empty() && !parsedHost.empty());
        // A parsed host carries no path, query, fragment or user part.
        FUZZ_CHECK(parsedHost.find_first_of(L"/?#@") == std::wstring::npos);
    }
}

void CheckEnvironment(fuzz::Input& in) {
    std::wstring entries;
    // Each text becomes one NUL-terminated entry of the block handed to DownloaderEnvironment.
    for (const std::wstring& t : in.Texts(8, 20)) entries += t + L'\0';
    std::wstring kept = download::DownloaderEnvironment(entries);
    // The kept block ends in NUL even when no entry survives.
    FUZZ_CHECK(!kept.empty() && kept.back() == L'\0');
    for (const wchar_t* name : {L"HTTP_PROXY", L"home", L"No_Proxy", L"XDG_CONFIG_HOME"})
        FUZZ_CHECK(!HasNoCase(kept, name));
    // Nothing is made up: every kept entry is one of the program's, in order.
    size_t from = 0;
    for (size_t at = 0; at < kept.size();) {
        size_t end = kept.find(L'\0', at);
        if (end > at) {
            // Framing the entry with a leading NUL and its own trailing NUL matches only a whole
            // source entry. Searching from one past the last match keeps order. For example, "B=2"
            // in "A=1\0B=2\0" is found as "\0B=2\0" at index 4.
            std::wstring entry = std::wstring(1, L'\0') + kept.substr(at, end - at + 1);
            size_t found = (std::wstring(1, L'\0') + entries).find(entry, from);
            FUZZ_CHECK(found != std::wstring::npos);
            from = found + 1;
        }
        at = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    // Both checks read one input in turn, so CheckEnvironment gets the bytes CheckRoute leaves.
    CheckRoute(in);
    CheckEnvironment(in);
    return 0;
}
