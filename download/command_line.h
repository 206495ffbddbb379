// The downloader's command line, built as a list of arguments and then quoted by
// the Windows rules (sys/arguments.h), so a catalog value (address, file name)
// stays one argument and can neither add an option nor end the command.
#pragma once
#include <string>
#include <vector>

#include "sys/proxy_rules.h"

namespace download {

struct DownloaderCommand {
    std::wstring executable;  // full path of Vuoaria2c.exe
    std::wstring outputName;  // the file name, relative to directory
    std::wstring url;
    std::vector<std::wstring> mirrors;  // more addresses of the same file, fetched from at once
    std::wstring allocation;            // "falloc" or "prealloc"
    std::wstring checksum;              // MD5 in hexadecimal; blank for none
    std::wstring directory;             // fully qualified, ending with "\"
    sys::ProxyRoute proxy;              // Windows' proxy for the address; empty: direct
};

// The program, the addresses, then the options in their fixed order, and last the
// program's own (OwnOptions: no configuration of the user's, certificates checked,
// the proxy).
std::vector<std::wstring> DownloaderArguments(const DownloaderCommand& command);

}  // namespace download
