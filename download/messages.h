// Every text the download flows show in a message box.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "download/downloader_output.h"

namespace download {

extern const wchar_t kNoAddressMessage[];       // single item without an address
extern const wchar_t kNothingChosenMessage[];   // multi-task, no row ticked
extern const wchar_t kNoDownloadInfoMessage[];  // multi-task, no ticked row has an address
extern const wchar_t kCloseButtonQuestion[];
extern const wchar_t kSystemCloseQuestion[];

// The icon of a message box.
enum class MessageKind { Information, Warning, Error };

// What a job that did not end downloaded tells: the whole message (a single download's
// box) and its cause alone (a line of a multi-task run's summary, after the title).
struct Report {
    std::wstring message;
    std::wstring cause;
    MessageKind kind = MessageKind::Warning;
    bool mayPass = false;  // trying again later may succeed: the user is offered it
};

// A failed download. A cause the downloader named is said as it is ("<title> 下载失败：
// 服务器上没有这个文件（404）"); a full disk gets the space text, a failed check the
// damaged-file text. When nothing tells, free space of at most 100 MiB (or unknown, -1)
// is blamed, then a check of the file seen failing, else the general text.
Report DownloadFailureReport(const Failure& failure, int64_t freeKiB, bool checksumPhaseSeen,
                             const std::wstring& title, const std::wstring& driveLetter);

// The download page while a failure that may pass is tried again: what the server did
// and the round of rounds ("服务器出错（503），正在重试…（第 1 轮，共 2 轮）").
std::wstring RetryingNotice(const Failure& failure, int round, int rounds);

// The space text: "D:\空间不足,下载失败,请清理出大于20MB的空间后重试！", with what the
// download needs when that is known (neededBytes not 0), else 10GB.
std::wstring SpaceMessage(const std::wstring& driveLetter, uint64_t neededBytes);
// Bytes as the space text counts them, rounded up: "20MB", "4.5GB".
std::wstring SizeText(uint64_t bytes);
// The drive cannot hold what the download still needs: said before anything is written.
Report SpaceShortReport(const std::wstring& driveLetter, uint64_t neededBytes);

// title + " 下载完成！"; "下载完成！" alone for an empty title (the multi-task flow).
std::wstring CompletionMessage(const std::wstring& title);

// A File value that would leave the download directory.
std::wstring UnsafeFileMessage(const std::wstring& title, const std::wstring& file);
extern const wchar_t kUnsafeFileCause[];
// An address that is no web or FTP address.
std::wstring UnsafeAddressMessage(const std::wstring& address);
extern const wchar_t kUnsafeAddressCause[];
// A multi-task run in which some jobs did not end downloaded: how many were, and each
// other one's title with its cause.
std::wstring BatchSummaryMessage(int done, const std::vector<std::pair<std::wstring, std::wstring>>& failed);
// A multi-task run cancelled by the user: what it downloaded before (titles).
std::wstring BatchCancelledMessage(const std::vector<std::wstring>& done);
// The summary of a multi-task run whose failures include m that may pass, asking
// whether to try those again.
std::wstring BatchRetryQuestion(const std::wstring& summary, int m);
// A downloaded file that could not be started, with the system's reason.
std::wstring StartFailureMessage(const std::wstring& path, const std::wstring& reason);
// The system's words for an error as it keeps them ("%1 的 EXE 格式无效。"), its
// inserts ("%1" to "%99") filled with the file's name, its line breaks and closing
// blanks removed.
std::wstring FilledSystemText(const std::wstring& text, const std::wstring& fileName);

// A file that came whole but whose digest is not the one the catalog gives (it was
// deleted): the catalog and the server disagree, which another try cannot mend.
std::wstring HashMismatchMessage(const std::wstring& title);
extern const wchar_t kHashMismatchCause[];
// An item with addresses but no File: there is no name to save it under.
std::wstring MissingFileMessage(const std::wstring& title);
extern const wchar_t kMissingFileCause[];
// An item whose digest (SHA256, x64SHA256 ... or MD5) is not a digest: it is not downloaded.
std::wstring MalformedHashMessage(const std::wstring& title);
extern const wchar_t kMalformedHashCause[];
// An item of a keyed catalog without the digest of its address: its download is refused before any request.
Report MissingDigestReport(const std::wstring& title);
// A finished (and checked) file that could not take the target's place, with the
// system's reason: it stays as the partial file, and the next download uses it.
std::wstring MoveFailedMessage(const std::wstring& title, const std::wstring& target,
                               const std::wstring& reason);
std::wstring MoveFailedCause(const std::wstring& reason);
// A download folder, target or partial file that is a link (symbolic link, junction,
// mount point): what would be written or started there could be another file.
Report LinkRefusedReport(const std::wstring& title, const std::wstring& path);
// A target that is also another file (a hard link): checking or starting it would
// vouch for a file that can be changed under its other name.
Report OtherNamesReport(const std::wstring& title, const std::wstring& path);
// The folder a download is written into cannot be written (reason: the system's words),
// or others may change it.
Report UnwritableFolderReport(const std::wstring& folder, const std::wstring& reason);
extern const wchar_t kOthersMayChangeText[];
// The download folder is open to other accounts: downloads go to the user's own beside it.
std::wstring FolderReplacedMessage(const std::wstring& folder, const std::wstring& own);
// A File value that names another file of the folder by its short (8.3) name.
Report ShortNameReport(const std::wstring& title, const std::wstring& file);
// Another file took the place of the checked one before it was moved onto the target.
Report ReplacedReport(const std::wstring& title, const std::wstring& target);
// Windows (its antivirus or its policy for files from the Internet) blocked the file.
Report BlockedReport(const std::wstring& title, const std::wstring& path);
// What the download page says while a file is being checked against its digest.
extern const wchar_t kVerifyingText[];
// The downloader in the work directory differs from the program's own copy and
// could not be replaced.
extern const wchar_t kDownloaderMismatchMessage[];
extern const wchar_t kDownloaderMismatchCause[];

}  // namespace download
