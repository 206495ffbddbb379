// What the end of a downloader run says: success needs exit status 0 and the
// completion line; anything else is put down to a cause the user can act on, judged
// from the exit status first and the downloader's last error line after it.
#pragma once
#include <cstdint>
#include <string_view>

namespace download {

enum class Cause {
    None,            // it succeeded
    NotFound,        // the server has no such file (404, 410)
    Rejected,        // the server refused the request (another 4xx)
    ServerError,     // the server failed or is busy (5xx)
    Unreachable,     // no connection could be made: refused, no such host
    ConnectionLost,  // connections broke off, again and again
    TimedOut,        // the server stopped sending, again and again
    DiskFull,
    Checksum,        // the downloader's own check of the finished file failed
    DownloaderDied,  // it crashed or was ended from outside: an exit status not its own
    Other,           // nothing tells
};

struct Failure {
    Cause cause = Cause::None;
    int status = 0;         // the HTTP status, when the cause is one
    uint32_t exitCode = 0;  // the downloader's, when it died
};

Failure JudgeRun(uint32_t exitCode, std::string_view output);

// A cause that may pass by itself: worth another round after a short wait. A time-out
// is not: the downloader has waited and retried on its own already.
bool WorthAnotherRound(Cause cause);

// A cause that may be gone when the user tries again later: the network, a server
// error, a server that stopped sending. Not a missing file, a refusal, a full disk or
// a file that failed its check.
bool MayPassLater(Cause cause);

}  // namespace download
