// The environment the downloader runs in: the program's own, without the variables
// through which aria2c would take settings behind its options' back (a proxy, a
// home folder to find a configuration or a .netrc in).
#pragma once
#include <string>

namespace download {

// entries: NAME=value entries, each ending with a zero, as Windows gives them.
// Answers them in the same form and order, less those variables in any letter case;
// never empty (a zero alone is the empty environment).
std::wstring DownloaderEnvironment(const std::wstring& entries);

}  // namespace download
