// Everything aria2c is started with: where its executable lies, its command line
// (the designed options, then the program's own with Windows' proxy) and the
// environment it runs in. The command line is built as a list of arguments and then
// quoted by the Windows rules (sys/arguments.h), so a catalog value (address, file
// name) stays one argument and can neither add an option nor end the command.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "sys/proxy_rules.h"

namespace download {

// The downloader's file name in the work directory; Windows compares it without case.
extern const wchar_t kDownloaderFileName[];

// The path the program writes its copy of aria2c to and starts it from.
std::wstring DownloaderPath(const std::wstring& workDirectory);

struct DownloaderCommand {
    std::wstring executable;  // DownloaderPath
    std::wstring outputName;  // the file name, relative to directory
    std::wstring url;
    std::vector<std::wstring> mirrors;  // more addresses of the same file, fetched from at once
    std::wstring allocation;            // AllocationMethod
    std::wstring checksum;              // MD5 in hexadecimal; blank for none
    std::wstring directory;             // fully qualified, ending with "\"
    sys::ProxyRoute proxy;              // Windows' proxy for the address; empty: direct
};

// "falloc" on NTFS (in any letter case), "prealloc" elsewhere.
const wchar_t* AllocationMethod(std::wstring_view fileSystemName);

// The address, blanks at its ends removed, as the downloader is given it.
std::wstring DownloadAddress(std::wstring_view address);

// A web or FTP address without control characters: anything else (an option
// such as "--dir=...", a local path) is not handed to the downloader.
bool IsAcceptableAddress(std::wstring_view address);

// The command with the first address as its url and the others as its mirrors.
DownloaderCommand WithAddresses(DownloaderCommand command, const std::vector<std::wstring>& addresses);

// The program, the addresses, then the options in their fixed order, and last the
// program's own (OwnOptions: no configuration of the user's, certificates checked,
// the proxy).
std::vector<std::wstring> DownloaderArguments(const DownloaderCommand& command);

// DownloaderArguments quoted into one command line; empty when an argument cannot be
// quoted.
std::wstring DownloaderCommandLine(const DownloaderCommand& command);

// "--no-conf=true", ..., then the proxy of the route: one "--all-proxy" when every
// scheme has the same, else one option per scheme that has one, and the bypass
// list as "--no-proxy" (BypassList). Nothing about proxies for a direct route.
std::vector<std::wstring> OwnOptions(const sys::ProxyRoute& route);

// Windows' bypass list in aria2c's form, comma-separated: "*.example.com" becomes
// ".example.com", "10.*" becomes "10.0.0.0/8"; entries aria2c has no form for
// ("<local>", other wildcards) are left out: the download's own host is judged by
// Windows' rules before aria2c is asked (sys::ProxyRouteFor).
std::wstring BypassList(const std::wstring& bypass);

// The environment the downloader runs in: the program's own, without the variables
// through which aria2c would take settings behind its options' back (a proxy, a home
// folder to find a configuration or a .netrc in). entries: NAME=value entries, each
// ending with a zero, as Windows gives them. Answers them in the same form and order,
// less those variables in any letter case; never empty (a zero alone is the empty
// environment).
std::wstring DownloaderEnvironment(const std::wstring& entries);

}  // namespace download
