// Every text the download flows show in a message box.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace download {

extern const wchar_t kNoAddressMessage[];       // single item without an address
extern const wchar_t kNothingChosenMessage[];   // multi-task, no row ticked
extern const wchar_t kNoDownloadInfoMessage[];  // multi-task, no ticked row has an address
extern const wchar_t kCloseButtonQuestion[];
extern const wchar_t kSystemCloseQuestion[];

// The cause a failed download is blamed on: free space of at most 100 MiB (or
// unknown, -1) first, then a failed check of the finished file, else the general text.
std::wstring FailureMessage(int64_t freeKiB, bool checksumPhaseSeen, const std::wstring& title,
                            const std::wstring& driveLetter);

// title + " 下载完成！"; "下载完成！" alone for an empty title (the multi-task flow).
std::wstring CompletionMessage(const std::wstring& title);

// A File value that would leave the download directory.
std::wstring UnsafeFileMessage(const std::wstring& title, const std::wstring& file);
// An address that is no web or FTP address.
std::wstring UnsafeAddressMessage(const std::wstring& address);
// A multi-task run in which some jobs failed: how many were done, which failed.
std::wstring BatchSummaryMessage(int done, const std::vector<std::wstring>& failedTitles);
// A downloaded file that could not be started, with the system's reason.
std::wstring StartFailureMessage(const std::wstring& path, const std::wstring& reason);
// The system's words for an error as it keeps them ("%1 的 EXE 格式无效。"), its
// inserts ("%1" to "%99") filled with the file's name, its line breaks and closing
// blanks removed.
std::wstring FilledSystemText(const std::wstring& text, const std::wstring& fileName);

// A downloaded file whose digest is not the one the catalog gives: it was deleted.
std::wstring HashMismatchMessage(const std::wstring& title);
// An item whose SHA256 or MD5 value is not a digest: it is not downloaded.
std::wstring MalformedHashMessage(const std::wstring& title);
// What the download page says while a file is being checked against its digest.
extern const wchar_t kVerifyingText[];
// The downloader in the work directory differs from the program's own copy and
// could not be replaced.
extern const wchar_t kDownloaderMismatchMessage[];

}  // namespace download
