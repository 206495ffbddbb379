// Everything the program reads from aria2c's output: while it runs, its newest
// progress readout ("[#gid done/total(pct%) CN:n DL:speed ETA:t]", with
// " [FileAlloc:#...]" while space is allocated and " [Checksum:#...]" while the file is
// checked) as the download page shows it; at its end, the verdict: success needs exit
// status 0 and the completion line; anything else is put down to a cause the user can
// act on, judged from the exit status first and the downloader's last error line after
// it. The page's readout is read from the output box's text, the newest chunk in the
// system code page; the verdict from every byte of the output.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace download {

extern const wchar_t kRequestingState[];  // the state shown while space is allocated
extern const wchar_t kNoTimeLeft[];       // the time left while the downloader estimates none

// What one look at the output shows. An empty value leaves its label as it was.
struct ProgressReadout {
    std::wstring total;    // "4.5G"
    std::wstring done;     // "1.2G"
    std::wstring speed;    // "5.1MiB/s" ("0B/s" while nothing moves); kRequestingState or "完成" instead
    std::wstring percent;  // "26", without "%"
    std::wstring eta;      // the downloader's estimate of the time left ("10m", "1h2m"), kNoTimeLeft
                           // when a speed comes without one; empty when there is no speed
    bool verifying = false;
    std::wstring progressCaption;  // 透明标签20
    std::wstring amountCaption;    // 透明标签32
    std::wstring itemCaption;      // 透明标签3
    bool moveBar = false;          // the bar follows only a download or a check
    int barPercent = 0;
};

// False when the output is blank: then nothing changes. Otherwise the newest
// complete readout in it gives the values; with none, only the captions are set.
bool ReadProgress(std::wstring_view output, ProgressReadout& readout);

// Bytes as the page shows sizes, in the downloader's manner without its "iB": "512B",
// "877K", "30M", "4.5G" (one decimal below 10).
std::wstring SizeFigure(uint64_t bytes);

// What a partial file holds before the downloader goes on with it (held of total bytes):
// the amount, the total, the share and the bar, the rest left as it is.
ProgressReadout HeldReadout(uint64_t heldBytes, uint64_t totalBytes);

// The whole file has arrived (bytes of it): the bar full, 100 %, what was done the
// total, before anything checks it. Said also when the transfer was over before the
// first readout.
ProgressReadout TransferredReadout(uint64_t bytes);

// The text strictly between the first start marker and the first end marker after
// it, markers found without regard to case; empty when either is missing. "#引号"
// in a marker stands for a double quote.
std::wstring TextBetween(std::wstring_view source, std::wstring start, std::wstring end);

// The text without ANSI escape sequences (the colours of the downloader's notices).
std::wstring WithoutEscapeSequences(std::wstring_view text);

// The inside of the last "[...]" that is a readout segment ("#...", "FileAlloc:#...",
// "Checksum:#..."); empty when there is none.
std::wstring NewestReadout(std::wstring_view text);

// The leading number of a text ("26", " 7.9") truncated toward zero; 0 when none.
int PercentNumber(std::wstring_view text);

enum class Cause {
    None,            // it succeeded
    NotFound,        // the server has no such file (404, 410)
    Rejected,        // the server refused the request (another 4xx)
    ServerError,     // the server failed or is busy (5xx)
    Unreachable,     // no connection could be made: refused, no such host
    ConnectionLost,  // connections broke off, again and again
    TimedOut,        // the server stopped sending, again and again
    DiskFull,
    Checksum,                 // the downloader's own check of the finished file failed
    DownloaderDied,           // it crashed or was ended from outside: an exit status not its own
    CertificateUntrusted,     // the server's certificate is vouched for by nobody the system trusts
    CertificateNameMismatch,  // the server's certificate is for another host
    Downgrade,                // an https:// download was sent on to a plain address, and refused
    Other,                    // nothing tells
};

struct Failure {
    Cause cause = Cause::None;
    int status = 0;         // the HTTP status, when the cause is one
    uint32_t exitCode = 0;  // the downloader's, when it died
};

Failure JudgeRun(uint32_t exitCode, std::string_view output);

// The downloader's completion text lies in the last 300 bytes of its output.
bool DownloadCompleted(std::string_view output);

// A cause that may pass by itself: worth another round after a short wait. A time-out
// is not: the downloader has waited and retried on its own already.
bool WorthAnotherRound(Cause cause);

// A cause that may be gone when the user tries again later: the network, a server
// error, a server that stopped sending. Not a missing file, a refusal, a full disk or
// a file that failed its check.
bool MayPassLater(Cause cause);

}  // namespace download
