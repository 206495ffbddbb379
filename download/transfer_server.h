// What the server says of a file before it is fetched: its length and validators,
// from a HEAD request made while the window stays responsive.
#pragma once
#include <string>
#include <vector>

#include "download/download_view.h"
#include "download/downloader_output.h"
#include "download/transfer_record.h"

namespace download {

// Asks each address in turn until one answers with a 2xx status, which answered
// names; false when none does, or the window closes or the user cancels meanwhile.
// trouble: when none does, the first server error (5xx) or refused connection met.
bool AskServer(FlowContext& flow, const std::vector<std::wstring>& addresses, ServerFacts& facts,
               std::wstring* answered = nullptr, Failure* trouble = nullptr);

}  // namespace download
