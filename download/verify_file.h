// Checks a file against the digests the catalog gives, off the window's thread,
// while the download page says so and the window stays responsive.
#pragma once
#include <string>

#include "download/download_view.h"
#include "download/item_hash.h"

namespace download {

enum class Verdict { Matches, Differs, Unknown };  // Unknown: unreadable, or the window closed

Verdict VerifyFile(DownloadView& view, const std::wstring& path, const ExpectedHash& expected);

}  // namespace download
