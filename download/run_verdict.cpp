/*
 * Turns how aria2c ended, its exit code and its output, into a Failure: a cause, the HTTP status
 * when one was found, and the raw exit code for a crash. JudgeRun looks at the exit code first.
 * Codes that name no precise cause fall back to the last HTTP status in the output, then to
 * keywords in the last errorCode line. WorthAnotherRound and MayPassLater sort the causes into
 * those retried at once and those offered for later.
 */
#include "download/run_verdict.h"

#include <string>

#include "download/run_rules.h"

namespace download {

namespace {

// Exit statuses of aria2c that name their cause.
enum : uint32_t {
    kTimeOut = 2,
    kResourceNotFound = 3,
    kMaxFileNotFound = 4,
    kTooSlow = 5,
    kNetworkProblem = 6,
    kCannotResume = 8,
    kNotEnoughSpace = 9,
    kFileIoError = 17,
    kNameResolution = 19,
    kBadHttpAnswer = 22,
    kAuthorizationFailed = 24,
    kServiceUnavailable = 29,
    kChecksumFailed = 32,
    kLastOwnStatus = 32,  // beyond it, the status is the system's: a crash, or a kill
};

bool Contains(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

// The line of the last "errorCode=": the downloader's last word on what went wrong.
std::string_view LastErrorLine(std::string_view output) {
    size_t at = output.rfind("errorCode=");
    if (at == std::string_view::npos) return {};
    size_t end = output.find_first_of("\r\n", at);
    return output.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

// The number after the last "status=" of the output; 0 when there is none.
int LastStatus(std::string_view output) {
    size_t at = output.rfind("status=");
    if (at == std::string_view::npos) return 0;
    int status = 0;
    // At most three digits after the seven characters of "status=" are read, so "status=4040"
    // gives 404; a value outside 100 to 999 counts as none.
    for (size_t i = at + 7; i < output.size() && i < at + 10 && output[i] >= '0' && output[i] <= '9'; ++i)
        status = status * 10 + (output[i] - '0');
    return status >= 100 && status <= 999 ? status : 0;
}

Failure FromStatus(int status) {
    // 404 and 410 both mean the file is gone. Any other 4xx is a rejection, 500 and above is a
    // server error, and below 400 is Other.
    if (status == 404 || status == 410) return {Cause::NotFound, status};
    if (status >= 500) return {Cause::ServerError, status};
    if (status >= 400) return {Cause::Rejected, status};
    return {Cause::Other, status};
}

Failure FromErrorLine(std::string_view line, int status) {
    if (status) return FromStatus(status);
    // Keywords are matched with case and in this order, so a line holding both "refused" and
    // "Timeout" is Unreachable.
    if (Contains(line, "refused") || Contains(line, "resolve") || Contains(line, "unreachable"))
        return {Cause::Unreachable};
    if (Contains(line, "Timeout") || Contains(line, "timed out")) return {Cause::TimedOut};
    if (Contains(line, "Network problem") || Contains(line, "EOF") || Contains(line, "reset"))
        return {Cause::ConnectionLost};
    if (Contains(line, "Disk full") || Contains(line, "not enough space") || Contains(line, "No space"))
        return {Cause::DiskFull};
    return {Cause::Other};
}

}  // namespace

Failure JudgeRun(uint32_t exitCode, std::string_view output) {
    if (exitCode > kLastOwnStatus) return {Cause::DownloaderDied, 0, exitCode};
    // Exit 0 is success only when DownloadCompleted accepts the output; otherwise the cause is
    // Other.
    if (exitCode == 0) return DownloadCompleted(output) ? Failure{} : Failure{Cause::Other};
    int status = LastStatus(output);
    switch (exitCode) {
        case kResourceNotFound:
        case kMaxFileNotFound:
            // A missing file with no status in the output is still reported as 404.
            return {Cause::NotFound, status ? status : 404};
        case kTimeOut:
        case kTooSlow:
            return {Cause::TimedOut};
        case kNetworkProblem:
            // A network problem counts as Unreachable only when its error line says so; otherwise
            // the connection is taken as lost.
            return FromErrorLine(LastErrorLine(output), 0).cause == Cause::Unreachable
                       ? Failure{Cause::Unreachable}
                       : Failure{Cause::ConnectionLost};
        case kNameResolution:
            return {Cause::Unreachable};
        case kCannotResume:  // broken off, and the server cannot go on from there
            return {Cause::ConnectionLost};
        case kNotEnoughSpace:
            return {Cause::DiskFull};
        case kChecksumFailed:
            return {Cause::Checksum};
        case kBadHttpAnswer:
        case kAuthorizationFailed:
        case kServiceUnavailable:
            // These codes carry their meaning in the HTTP status; without one the cause is Other.
            return status ? FromStatus(status) : Failure{Cause::Other};
        case kFileIoError:
            // A file I/O error is a full disk only when its error line names one.
            return FromErrorLine(LastErrorLine(output), 0).cause == Cause::DiskFull ? Failure{Cause::DiskFull}
                                                                                    : Failure{Cause::Other};
        default:
            // Any other code up to 32, for example 1, uses the status when one was found, else the
            // error line's keywords.
            return FromErrorLine(LastErrorLine(output), status);
    }
}

bool WorthAnotherRound(Cause cause) {
    // These three causes earn an immediate further round. TimedOut is left out here, but
    // MayPassLater still offers it for later.
    return cause == Cause::Unreachable || cause == Cause::ConnectionLost || cause == Cause::ServerError;
}

bool MayPassLater(Cause cause) {
    return WorthAnotherRound(cause) || cause == Cause::TimedOut;
}

}  // namespace download
