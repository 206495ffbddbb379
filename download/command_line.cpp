#include "download/command_line.h"

#include "sys/text.h"

namespace download {

std::vector<std::wstring> DownloaderArguments(const DownloaderCommand& c) {
    std::vector<std::wstring> args = {
        c.executable,
        L"-o" + c.outputName,
        c.url,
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
    };
    if (!sys::IsBlank(c.checksum)) args.push_back(L"--checksum=md5=" + c.checksum);
    args.push_back(L"--continue=true");
    args.push_back(L"--dir=" + c.directory);
    return args;
}

}  // namespace download
