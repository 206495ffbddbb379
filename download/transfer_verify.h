// Checks a file against the digests the catalog gives, off the window's thread,
// while the download page says so and the window stays responsive. The file is
// read through the hold the caller keeps on it, so what was checked is what the
// caller moves and starts.
#pragma once
#include "download/download_view.h"
#include "download/item_hash.h"
#include "sys/held_file.h"

namespace download {

// Unknown: unreadable, or the check was given up (the window closed, the user cancelled).
enum class Verdict { Matches, Differs, Unknown };

Verdict VerifyFile(FlowContext& flow, const sys::HeldFile& file, const ExpectedHash& expected);

}  // namespace download
