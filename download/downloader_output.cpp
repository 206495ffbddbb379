/*
 * Turns aria2c's output into the download page's progress readout and into the run's verdict.
 * ReadProgress strips escape sequences, takes the newest bracketed readout segment through
 * NewestReadout, and cuts each field out of it with TextBetween. HeldReadout and
 * TransferredReadout build readouts from byte counts through SizeFigure, without any output.
 * JudgeRun looks at the exit status first, then at the downloader's own refusals in its last error
 * line, and then maps the named statuses. Where a status names no cause, it falls back to matching
 * words in that line and to the last HTTP status.
 */
#include "download/downloader_output.h"

#include <cwchar>

#include "sys/text.h"

namespace download {

const wchar_t kRequestingState[] = L"正在请求下载..";
const wchar_t kNoTimeLeft[] = L"--";

namespace {

void ReplaceAll(std::wstring& text, std::wstring_view what, std::wstring_view with) {
    // The search goes on after the inserted text, so a replacement is never scanned again: "a#引号b"
    // with a marker of "#引号" becomes a, a double quote, then b.
    for (size_t at = 0; (at = text.find(what, at)) != std::wstring::npos; at += with.size())
        text.replace(at, what.size(), with);
}

bool IsReadoutSegment(std::wstring_view inside) {
    return sys::StartsWithNoCase(inside, L"#") || sys::StartsWithNoCase(inside, L"FileAlloc:#") ||
           sys::StartsWithNoCase(inside, L"Checksum:#");
}

std::wstring NonBlankOrEmpty(std::wstring text) {
    return sys::IsBlank(text) ? std::wstring() : text;
}

// The figure after "DL:" with its binary unit as the downloader writes it ("5.1MiB",
// "0B" when nothing moves, "512B"); empty when there is none.
std::wstring SpeedFigure(std::wstring_view seg) {
    size_t at = sys::FindNoCase(seg, L"DL:");
    if (at == std::wstring_view::npos) return {};
    std::wstring_view figure = seg.substr(at + 3);
    figure = figure.substr(0, figure.find(L' '));
    if (figure.size() > 1 && (figure.back() == L'B' || figure.back() == L'b')) return std::wstring(figure);
    return {};
}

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
    // JudgeRun reads any exit code above this as Cause::DownloaderDied.
    kLastOwnStatus = 32,  // beyond it, the status is the system's: a crash, or a kill
};

bool Contains(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

// The line of the last "errorCode=": the downloader's last word on what went wrong.
std::string_view LastErrorLine(std::string_view output) {
    // rfind makes the last error line win. Without a line break after it, the line runs to the end
    // of the output.
    size_t at = output.rfind("errorCode=");
    if (at == std::string_view::npos) return {};
    size_t end = output.find_first_of("\r\n", at);
    return output.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

// The number after the last "status=" of the output; 0 when there is none.
int LastStatus(std::string_view output) {
    // At most three digits are read after "status=": "status=404" gives 404. A value outside
    // 100..999, such as "status=42", gives 0, the same as no status.
    size_t at = output.rfind("status=");
    if (at == std::string_view::npos) return 0;
    int status = 0;
    for (size_t i = at + 7; i < output.size() && i < at + 10 && output[i] >= '0' && output[i] <= '9'; ++i)
        status = status * 10 + (output[i] - '0');
    return status >= 100 && status <= 999 ? status : 0;
}

// 404 and 410 are NotFound, 5xx is ServerError, any other 4xx is Rejected, and anything below 400
// is Other.
Failure FromStatus(int status) {
    if (status == 404 || status == 410) return {Cause::NotFound, status};
    if (status >= 500) return {Cause::ServerError, status};
    if (status >= 400) return {Cause::Rejected, status};
    return {Cause::Other, status};
}

// A nonzero status decides over the text. The word checks run in order, so a line holding both
// "refused" and "timed out" is Unreachable.
Failure FromErrorLine(std::string_view line, int status) {
    if (status) return FromStatus(status);
    if (Contains(line, "refused") || Contains(line, "resolve") || Contains(line, "unreachable"))
        return {Cause::Unreachable};
    if (Contains(line, "Timeout") || Contains(line, "timed out")) return {Cause::TimedOut};
    if (Contains(line, "Network problem") || Contains(line, "EOF") || Contains(line, "reset"))
        return {Cause::ConnectionLost};
    if (Contains(line, "Disk full") || Contains(line, "not enough space") || Contains(line, "No space"))
        return {Cause::DiskFull};
    return {Cause::Other};
}

// The downloader's own refusals of a server it may not trust (its certificate check and
// its refusal of a redirect from https:// to a plain address); None for anything else.
Cause RefusalOf(std::string_view line) {
    if (Contains(line, "server certificate not trusted")) return Cause::CertificateUntrusted;
    if (Contains(line, "server certificate names another host")) return Cause::CertificateNameMismatch;
    if (Contains(line, "refused (downgrade)")) return Cause::Downgrade;
    return Cause::None;
}

const size_t kTailSearched = 300;
const char kCompletionText[] = "(ok):download completed.";

// Only ASCII letters are folded, so bytes of multibyte characters stay as they are.
char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

}  // namespace

// The markers are taken by value, so the quote replacement never touches the caller's strings. The
// end is searched only after the start marker: ("#1 1.2GiB/4.5GiB", "/", "iB") gives "4.5G".
std::wstring TextBetween(std::wstring_view source, std::wstring start, std::wstring end) {
    ReplaceAll(start, L"#引号", L"\"");
    ReplaceAll(end, L"#引号", L"\"");
    size_t s = sys::FindNoCase(source, start);
    if (s == std::wstring_view::npos) return {};
    size_t from = s + start.size();
    size_t e = sys::FindNoCase(source, end, from);
    if (e == std::wstring_view::npos) return {};
    return std::wstring(source.substr(from, e - from));
}

// An ESC not followed by '[' is dropped alone. A CSI sequence is skipped up to its final byte,
// which the loop's ++i then passes; an unterminated one drops the rest of the text.
std::wstring WithoutEscapeSequences(std::wstring_view text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != 0x1B) {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == L'[') {
            // ESC [ parameters intermediates final (0x40..0x7E)
            size_t j = i + 2;
            while (j < text.size() && !(text[j] >= 0x40 && text[j] <= 0x7E)) ++j;
            i = j;
        }
    }
    return out;
}

// Walks back from the last ']' to the nearest '[' before it, skipping bracketed text that is not a
// readout. The check of open == 0 keeps open - 1 from wrapping around.
std::wstring NewestReadout(std::wstring_view text) {
    size_t close = text.rfind(L']');
    while (close != std::wstring_view::npos) {
        size_t open = text.rfind(L'[', close);
        if (open == std::wstring_view::npos) break;
        std::wstring_view inside = text.substr(open + 1, close - open - 1);
        if (IsReadoutSegment(inside)) return std::wstring(inside);
        if (open == 0) break;
        close = text.rfind(L']', open - 1);
    }
    return {};
}

// Leading control characters and spaces are skipped, and reading stops at the first non-digit: "
// 7.9" gives 7. Digits stop adding once the value reaches 1000000, so it cannot overflow.
int PercentNumber(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] >= 1 && text[i] <= 32) ++i;
    bool negative = i < text.size() && text[i] == L'-';
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) ++i;
    long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        if (value < 1000000) value = value * 10 + (text[i] - L'0');
    return int(negative ? -value : value);
}

// The readout is reset only after the blank check, so blank output leaves the caller's values
// untouched.
bool ReadProgress(std::wstring_view output, ProgressReadout& r) {
    std::wstring text = WithoutEscapeSequences(output);
    if (sys::IsBlank(text)) return false;
    std::wstring seg = NewestReadout(text);
    r = ProgressReadout();
    r.total = TextBetween(seg, L"/", L"iB");
    r.percent = TextBetween(seg, L"(", L"%)");
    // The first space comes after "#gid", so "#1 1.2GiB/4.5GiB" gives "1.2G".
    r.done = TextBetween(seg, L" ", L"iB/");
    if (sys::FindNoCase(seg, L"FileAlloc:") != std::wstring::npos) {
        r.speed = kRequestingState;
    } else {
        r.speed = SpeedFigure(seg);
        if (!r.speed.empty()) r.speed += L"/s";
    }
    // With no space after "ETA:", find gives npos, and substr clamps to the end: a trailing
    // "ETA:10m" gives "10m".
    size_t eta = sys::FindNoCase(seg, L"ETA:");
    if (eta != std::wstring::npos)
        r.eta = sys::Trim(std::wstring_view(seg).substr(eta + 4, seg.find(L' ', eta) - eta - 4));
    else if (!r.speed.empty() && r.speed != kRequestingState)
        r.eta = kNoTimeLeft;  // the downloader gives no estimate while nothing moves
    // A segment such as "Checksum:#1 300MiB/..." has text between "Checksum:" and "iB", which
    // marks the readout as a check.
    r.verifying = !sys::IsBlank(TextBetween(seg, L"Checksum:", L"iB"));
    if (r.verifying) {
        r.speed = L"完成";
        r.amountCaption = L"已经校验:";
        r.progressCaption = L"校验进度:";
        r.itemCaption = L"正在校验:";
    } else {
        r.progressCaption = r.speed == kRequestingState ? L"请求进度:" : L"下载进度:";
        r.amountCaption = L"已经下载:";
        r.itemCaption = L"正在下载:";
    }
    r.done = sys::Trim(r.done);
    // The bar stays still while space is allocated, or when no percent was read.
    r.moveBar = !sys::IsBlank(r.percent) && sys::Trim(r.speed) != kRequestingState;
    r.barPercent = PercentNumber(r.percent);
    r.total = NonBlankOrEmpty(r.total);
    r.speed = NonBlankOrEmpty(r.speed);
    r.percent = NonBlankOrEmpty(r.percent);
    if (r.verifying) r.eta.clear();  // the estimate is of the download, not of the check
    return true;
}

// Divides by 1024 up to T, so larger sizes stay in T. Examples: 1536 gives "1.5K"; 900000 is
// 878.9K and gives "878K", since int() truncates; 9.99G gives "9.9G".
std::wstring SizeFigure(uint64_t bytes) {
    const wchar_t* units[] = {L"B", L"K", L"M", L"G", L"T"};
    double value = double(bytes);
    int unit = 0;
    while (value >= 1024 && unit < 4) value /= 1024, ++unit;
    wchar_t text[32];
    if (unit > 0 && value < 10)
        swprintf(text, 32, L"%.1f%ls", double(int64_t(value * 10)) / 10, units[unit]);  // truncated
    else
        swprintf(text, 32, L"%d%ls", int(value), units[unit]);
    return text;
}

ProgressReadout HeldReadout(uint64_t heldBytes, uint64_t totalBytes) {
    ProgressReadout r;
    // A zero total answers an empty readout, which changes nothing and avoids dividing by zero.
    // With a total, 1 GiB held of 4 GiB gives 25.
    if (!totalBytes) return r;
    r.done = SizeFigure(heldBytes);
    r.total = SizeFigure(totalBytes);
    r.barPercent = int(heldBytes * 100 / totalBytes);  // truncated, as the downloader's own
    r.percent = std::to_wstring(r.barPercent);
    r.progressCaption = L"下载进度:";
    r.amountCaption = L"已经下载:";
    r.itemCaption = L"正在下载:";
    r.moveBar = true;
    return r;
}

// The speed and ETA are set to their finished values, so no stale figures from a running download
// remain.
ProgressReadout TransferredReadout(uint64_t bytes) {
    ProgressReadout r;
    r.total = r.done = SizeFigure(bytes);
    r.percent = L"100";
    r.speed = L"完成";
    r.eta = L"0s";
    r.progressCaption = L"下载进度:";
    r.amountCaption = L"已经下载:";
    r.itemCaption = L"正在下载:";
    r.moveBar = true;
    r.barPercent = 100;
    return r;
}

// Order matters. A foreign exit code is judged first. Exit 0 still needs the completion text.
// Refusals are checked before the status map, because they arrive under ordinary exit statuses. A
// missing file with no status read is given 404.
Failure JudgeRun(uint32_t exitCode, std::string_view output) {
    if (exitCode > kLastOwnStatus) return {Cause::DownloaderDied, 0, exitCode};
    if (exitCode == 0) return DownloadCompleted(output) ? Failure{} : Failure{Cause::Other};
    if (Cause refused = RefusalOf(LastErrorLine(output)); refused != Cause::None) return {refused};
    int status = LastStatus(output);
    switch (exitCode) {
        case kResourceNotFound:
        case kMaxFileNotFound:
            return {Cause::NotFound, status ? status : 404};
        case kTimeOut:
        case kTooSlow:
            return {Cause::TimedOut};
        case kNetworkProblem:
            // Network problem: "Connection refused" in the last error line gives Unreachable, and
            // any other line gives ConnectionLost.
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
            return status ? FromStatus(status) : Failure{Cause::Other};
        case kFileIoError:
            return FromErrorLine(LastErrorLine(output), 0).cause == Cause::DiskFull ? Failure{Cause::DiskFull}
                                                                                    : Failure{Cause::Other};
        default:
            return FromErrorLine(LastErrorLine(output), status);
    }
}

bool WorthAnotherRound(Cause cause) {
    return cause == Cause::Unreachable || cause == Cause::ConnectionLost || cause == Cause::ServerError;
}

bool MayPassLater(Cause cause) {
    return WorthAnotherRound(cause) || cause == Cause::TimedOut;
}

// Only the last 300 bytes are searched, and they are folded to lower case, so "(OK):Download
// Completed." matches the lower-case completion text.
bool DownloadCompleted(std::string_view output) {
    std::string_view tail = output.substr(output.size() > kTailSearched ? output.size() - kTailSearched : 0);
    std::string folded(tail);
    for (char& c : folded) c = FoldAscii(c);
    return folded.find(kCompletionText) != std::string::npos;
}

}  // namespace download
