// Steps the two download flows share.
#pragma once
#include <string>

#include "download/download_job.h"
#include "download/download_view.h"

namespace download {

// One flow at a time: a download started while another waits (from a handler
// that runs during the wait) is ignored.
class FlowGuard {
public:
    FlowGuard();
    ~FlowGuard();
    FlowGuard(const FlowGuard&) = delete;
    FlowGuard& operator=(const FlowGuard&) = delete;
    bool first() const { return first_; }

private:
    bool first_;
};

// A value of the item's section in the catalog copy.
std::wstring ReadItemValue(const std::wstring& title, const wchar_t* key);

// The item's download address for the running Windows; untrimmed, maybe blank.
std::wstring ResolveItemAddress(const std::wstring& title);

// Fills currentDownload for the item (mode 1, no checksum) and answers a copy.
DownloadJob PrepareJob(FlowState& state, const std::wstring& title, const std::wstring& address);

// The flow's download directory + "\" + the job's file.
std::wstring JobTarget(const FlowContext& flow, const DownloadJob& job);

enum class JobOutcome { Downloaded, Failed, Cancelled, WindowGone };

// Downloads one job of the queue and reports its failure. WindowGone: the user
// quit meanwhile, nothing more is to be shown.
JobOutcome RunJob(FlowContext& flow, const DownloadJob& job);

}  // namespace download
