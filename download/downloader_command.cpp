#include "download/downloader_command.h"

#include "sys/arguments.h"
#include "sys/file_names.h"
#include "sys/text.h"

namespace download {

const wchar_t kDownloaderFileName[] = L"VuoAria2c.exe";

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
    if (digits == 0 || parts > 3) return {};
    std::wstring block = known;
    for (int i = parts; i < 4; ++i) block += L".0";
    return block + L"/" + std::to_wstring(parts * 8);
}

// aria2c reads the proxy variables as options and looks for its configuration
// under HOME (then USERPROFILE, which Windows itself needs) or the XDG folders.
const wchar_t* const kWithheld[] = {L"http_proxy", L"https_proxy", L"ftp_proxy",       L"all_proxy",
                                    L"no_proxy",   L"HOME",        L"XDG_CONFIG_HOME", L"XDG_CACHE_HOME"};

bool Withheld(const std::wstring& entry) {
    // "=C:=C:\..." entries (a drive's current folder) start with the '=' of no name.
    std::wstring name = entry.substr(0, entry.find(L'=', 1));
    for (const wchar_t* w : kWithheld)
        if (sys::EqualsNoCase(name, w)) return true;
    return false;
}

}  // namespace

std::wstring DownloaderPath(const std::wstring& workDirectory) {
    return sys::JoinPath(workDirectory, kDownloaderFileName);
}

const wchar_t* AllocationMethod(std::wstring_view fileSystemName) {
    bool ntfs = fileSystemName.size() == 4 && sys::StartsWithNoCase(fileSystemName, L"NTFS");
    return ntfs ? L"falloc" : L"prealloc";
}

std::wstring DownloadAddress(std::wstring_view address) {
    return sys::Trim(address);
}

bool IsAcceptableAddress(std::wstring_view address) {
    std::wstring a = DownloadAddress(address);
    for (wchar_t c : a)
        if (c < 32 || c == 127) return false;
    for (const wchar_t* scheme : {L"http://", L"https://", L"ftp://", L"sftp://"})
        if (sys::StartsWithNoCase(a, scheme) && a.size() > std::wstring_view(scheme).size()) return true;
    return false;
}

DownloaderCommand WithAddresses(DownloaderCommand command, const std::vector<std::wstring>& addresses) {
    command.url = DownloadAddress(addresses.front());
    command.mirrors.clear();
    for (size_t i = 1; i < addresses.size(); ++i) command.mirrors.push_back(DownloadAddress(addresses[i]));
    return command;
}

std::vector<std::wstring> DownloaderArguments(const DownloaderCommand& c) {
    std::vector<std::wstring> args = {c.executable, L"-o" + c.outputName, c.url};
    args.insert(args.end(), c.mirrors.begin(), c.mirrors.end());
    args.insert(args.end(), {
                                L"-s",
                                L"16",
                                L"-x",
                                L"16",
                                L"-j",
                                L"25",
                                L"--file-allocation=" + c.allocation,
                                L"--save-not-found=false",
                                L"--always-resume=false",
                                L"--auto-save-interval=10",
                                L"--auto-file-renaming=false",
                                L"--allow-overwrite=true",
                                L"--no-file-allocation-limit=900M",
                                L"--connect-timeout=20",
                            });
    // Getting past bad servers without the user.
    args.insert(args.end(), {
                                // A connection that brings no byte for 20 s is dropped and
                                // opened again, going on from what has arrived.
                                L"--timeout=20",
                                // Each connection is tried up to 3 times after a refusal,
                                // a reset or a time-out before its address is given up:
                                // a dropped connection goes on, a failing server is told
                                // to the user within seconds.
                                L"--max-tries=3",
                                // A busy server (503) is asked again after 1 s.
                                L"--retry-wait=1",
                                // Pieces from 1 MiB: a file of a few MiB comes from every
                                // address at once, not from the first alone.
                                L"--min-split-size=1M",
                                // The finished file bears the server's Last-Modified, by
                                // which a later download knows it is unchanged.
                                L"--remote-time=true",
                            });
    if (!sys::IsBlank(c.checksum)) args.push_back(L"--checksum=md5=" + c.checksum);
    args.push_back(L"--continue=true");
    args.push_back(L"--dir=" + c.directory);
    for (std::wstring& option : OwnOptions(c.proxy)) args.push_back(std::move(option));
    return args;
}

std::wstring DownloaderCommandLine(const DownloaderCommand& command) {
    return sys::JoinArguments(DownloaderArguments(command));
}

std::wstring BypassList(const std::wstring& bypass) {
    std::wstring list;
    for (std::wstring entry : sys::ProxyListEntries(bypass)) {
        entry = sys::AsciiLower(entry);
        size_t scheme = entry.find(L"://");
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
    if (servers[0] == servers[1] && servers[1] == servers[2]) {
        options.push_back(L"--all-proxy=http://" + servers[0]);
    } else {
        for (int i = 0; i < 3; ++i)
            if (!servers[i].empty())
                options.push_back(L"--" + std::wstring(schemes[i]) + L"-proxy=http://" + servers[i]);
    }
    std::wstring bypass = BypassList(route.bypass);
    if (!bypass.empty()) options.push_back(L"--no-proxy=" + bypass);
    return options;
}

std::wstring DownloaderEnvironment(const std::wstring& entries) {
    std::wstring kept;
    for (size_t at = 0; at < entries.size();) {
        size_t end = entries.find(L'\0', at);
        if (end == std::wstring::npos) end = entries.size();
        std::wstring entry = entries.substr(at, end - at);
        if (!entry.empty() && !Withheld(entry)) kept += entry + L'\0';
        at = end + 1;
    }
    if (kept.empty()) kept.push_back(L'\0');  // an empty block, still not the program's own
    return kept;
}

}  // namespace download
