// Steps the two download flows share.
#pragma once
#include <string>

#include "catalog/ini_reader.h"
#include "download/download_job.h"
#include "download/download_view.h"
#include "download/job_result.h"

namespace download {

// Everything a job needs of the item, from one look at the window's catalog: the
// address for the running Windows with its backups, File, the digests, the
// parameter and Silent (mode 1, no checksum). The address is untrimmed, maybe blank. keyed: the
// catalog was taken under a key, so the item downloads only with the digest of the address it uses.
DownloadJob ReadJob(const catalog::IniSnapshot& catalog, const std::wstring& title, bool keyed);

// The job becomes currentDownload and joins the queue.
void QueueJob(FlowState& state, const DownloadJob& job);

// The flow's download directory + "\" + the job's file.
std::wstring JobTarget(const FlowContext& flow, const DownloadJob& job);

// Downloads one job of the queue and hands the file to Windows' attachment services.
// Refused before anything is written: a link where the download goes, a File that
// names another file by its short name. Cancelled also when the user closed the
// window meanwhile, whatever became of the file: nothing more is shown or started.
JobResult FetchJob(FlowContext& flow, const DownloadJob& job);

}  // namespace download
