// Checks a file against the digests the catalog gives, off the window's thread,
// while the download page says so and the window stays responsive.
#pragma once
#include <string>

#include "download/download_view.h"
#include "download/item_hash.h"

namespace download {

// Unknown: unreadable, or the check was given up (the window closed, the user cancelled).
enum class Verdict { Matches, Differs, Unknown };

Verdict VerifyFile(FlowContext& flow, const std::wstring& path, const ExpectedHash& expected);

}  // namespace download
