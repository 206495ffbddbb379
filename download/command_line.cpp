#include "download/command_line.h"

#include "download/downloader_options.h"
#include "sys/text.h"

namespace download {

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
                                // Each connection is tried up to 5 times after a refusal,
                                // a reset or a time-out before its address is given up.
                                L"--max-tries=5",
                                // A busy server (502, 503) is asked again after 3 s.
                                L"--retry-wait=3",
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

}  // namespace download
