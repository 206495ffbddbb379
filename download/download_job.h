// One download as the flows prepare it: everything the job needs of its item, read
// once when the download is asked for, so what is fetched, checked and started comes
// from one look at the window's catalog.
#pragma once
#include <string>
#include <vector>

namespace download {

struct DownloadJob {
    std::wstring address;               // as read from the catalog, untrimmed
    std::wstring file;                  // the item's File value, relative to the download directory
    std::wstring title;                 // the item's section name
    std::wstring checksum;              // MD5 for the downloader; the flows leave it empty
    int mode = 0;                       // the flows use 1
    std::wstring sha256;                // the digest of the chosen address (SHA256 for SoftUrl,
                                        // x64SHA256 for x64SoftUrl ...) and the item's MD5, as the
    std::wstring md5;                   // catalog gives them: the finished file is checked against them
    std::vector<std::wstring> backups;  // more addresses of the same file (<key>_2 to <key>_9)
    std::wstring parameter;             // what the downloaded file is started with
    std::wstring silent;                // what installs it without questions (Silent); empty for none
    bool digestChecked = false;         // the file is checked against its address's SHA-256 before it
                                        // is used: only such a file is installed unattended
    bool digestRequired = false;        // a keyed catalog's item: not downloaded without its address's digest
};

}  // namespace download
