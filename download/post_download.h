// What follows a download: the failure report, the start of the downloaded file
// when "下载后运行软件" asks for it, and the completion message.
#pragma once
#include <string>

#include "download/download_job.h"
#include "download/download_view.h"
#include "download/messages.h"
#include "download/run_verdict.h"

namespace download {

// What a failed download tells: the cause the downloader named, else the space of
// the download drive, a failed check of the file, or the link, in that order.
Report ReportDownloadFailure(const FlowContext& flow, const DownloadJob& job, const Failure& failure);

// Only with "下载后运行软件" ticked: starts runPath with the catalog's parameter
// after it, shown normally, without waiting for it. A file that cannot be started
// is said so, with the reason; then the answer is false.
bool StartDownloadedFile(DownloadView& view, const std::wstring& runPath, const std::wstring& parameter);

// title + " 下载完成！"; "下载完成！" for an empty title (the multi-task flow).
void ShowCompletionMessage(DownloadView& view, const std::wstring& title);

}  // namespace download
