// WinINet loads at its first call (sys/system_dlls.cpp): its functions are called
// through the delay-loading stubs, which a dllimport declaration would bypass.
#define DECLSPEC_IMPORT
#include "catalog/http_get.h"

#include <wininet.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "catalog/http_body.h"
#include "sys/lock.h"
#include "sys/system_proxy.h"

namespace catalog {

namespace {

// WinINet waits without end by default; a server that stops answering ends the
// WinINet calls after these. The receive time-out bounds each wait, not the whole
// body (and Wine's WinINet leaves it out), so the caller's wait bounds the whole.
const DWORD kConnectTimeoutMs = 10 * 1000;
const DWORD kSendTimeoutMs = 15 * 1000;
const DWORD kReceiveTimeoutMs = 15 * 1000;

// One fetch, shared by the caller and the thread that does the WinINet calls. A
// caller that stops waiting (abort, time up) closes the handles, which ends a blocked
// call where Windows can, and leaves; the thread ends when WinINet lets it go. Each
// handle is closed exactly once, under the lock: by the thread when done with it, or
// by the caller, never both (a closed handle's value can be given to a new one at once).
struct Fetch {
    Fetch(const std::wstring& url, size_t bound, void (*work)(Fetch&), const std::wstring& headers = L"",
          HINTERNET session = nullptr)
        : url(url),
          bound(bound),
          headers(headers),
          session(session),
          work(work),
          heardAt(LONG(GetTickCount())) {}

    const std::wstring url;
    const size_t bound;
    const std::wstring headers;  // sent with the request besides WinINet's own
    const HINTERNET session;     // borrowed, never closed here; null: the fetch opens its own
    void (*const work)(Fetch&);  // the WinINet calls, on the fetch's own thread
    sys::Handle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    FetchResult result;     // the thread's, read once done is set
    HttpHeadAnswer head;    // the same, of a HEAD request
    volatile LONG heardAt;  // GetTickCount when the server last sent something

    // Hands the result to the caller, once (the thread's own calls only).
    void Finish(FetchResult outcome) {
        if (finished) return;
        finished = true;
        result = std::move(outcome);
        SetEvent(done.get());
    }
    void Heard() { InterlockedExchange(&heardAt, LONG(GetTickCount())); }
    DWORD SilentFor() const {
        return GetTickCount() - DWORD(InterlockedCompareExchange(const_cast<volatile LONG*>(&heardAt), 0, 0));
    }

    // False when the caller has left: the handle is closed then.
    bool Adopt(HINTERNET handle) {
        sys::Lock hold(lock);
        if (left) {
            InternetCloseHandle(handle);
            return false;
        }
        handles.push_back(handle);
        return true;
    }
    void Close(HINTERNET handle) {
        sys::Lock hold(lock);
        auto it = std::find(handles.begin(), handles.end(), handle);
        if (it == handles.end()) return;  // the caller closed it
        handles.erase(it);
        InternetCloseHandle(handle);
    }
    void Leave() {
        sys::Lock hold(lock);
        left = true;
        for (auto it = handles.rbegin(); it != handles.rend(); ++it)
            InternetCloseHandle(*it);  // request first
        handles.clear();
    }
    bool Left() {
        sys::Lock hold(lock);
        return left;
    }

private:
    sys::CriticalSection lock;
    std::vector<HINTERNET> handles;
    bool left = false;
    bool finished = false;
};

// One handle of the fetch, closed once when it goes.
class FetchHandle {
public:
    FetchHandle(HINTERNET handle, Fetch& fetch) : handle_(handle), fetch_(fetch) {}
    ~FetchHandle() {
        if (handle_) fetch_.Close(handle_);
    }
    FetchHandle(const FetchHandle&) = delete;
    FetchHandle& operator=(const FetchHandle&) = delete;
    // False when there is none or the caller has left (and the handle is closed).
    bool Open() {
        if (handle_ && !fetch_.Adopt(handle_)) handle_ = nullptr;
        return handle_ != nullptr;
    }
    HINTERNET get() const { return handle_; }

private:
    HINTERNET handle_;
    Fetch& fetch_;
};

void SetTimeouts(HINTERNET internet) {
    const struct {
        DWORD option;
        DWORD ms;
    } timeouts[] = {{INTERNET_OPTION_CONNECT_TIMEOUT, kConnectTimeoutMs},
                    {INTERNET_OPTION_SEND_TIMEOUT, kSendTimeoutMs},
                    {INTERNET_OPTION_RECEIVE_TIMEOUT, kReceiveTimeoutMs}};
    for (auto t : timeouts) {
        DWORD ms = t.ms;
        InternetSetOptionW(internet, t.option, &ms, sizeof ms);
    }
}

DWORD QueryNumber(HINTERNET request, DWORD what, DWORD fallback) {
    DWORD value = 0, size = sizeof value;
    return HttpQueryInfoW(request, what | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr) ? value : fallback;
}

bool IsHttpsUrl(const std::wstring& url) {
    return _wcsnicmp(url.c_str(), L"https://", 8) == 0;
}

bool IsHttpUrl(const std::wstring& url) {
    return _wcsnicmp(url.c_str(), L"http://", 7) == 0 || IsHttpsUrl(url);
}

// A catalog and its pictures may lie on an FTP server too: WinINet opens those
// addresses the same way, though they answer with no status and no length.
bool IsFtpUrl(const std::wstring& url) {
    return _wcsnicmp(url.c_str(), L"ftp://", 6) == 0;
}

// The proxy of Windows' settings serves the address.
bool ThroughProxy(const std::wstring& url) {
    std::wstring scheme, host;
    return sys::SplitUrl(url, scheme, host) &&
           !sys::ProxyServerForScheme(sys::ProxyRouteFor(url).servers, scheme).empty();
}

FetchFailure FailureOfError(DWORD error, const std::wstring& url) {
    switch (error) {
        case ERROR_INTERNET_TIMEOUT:
            return FetchFailure::TimedOut;
        case ERROR_INTERNET_CANNOT_CONNECT:
        case ERROR_INTERNET_NAME_NOT_RESOLVED:
            return ThroughProxy(url) ? FetchFailure::ProxyRefused : FetchFailure::CannotConnect;
        case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
        case ERROR_INTERNET_SEC_CERT_CN_INVALID:
        case ERROR_INTERNET_INVALID_CA:
        case ERROR_INTERNET_SEC_CERT_ERRORS:
        case ERROR_INTERNET_SEC_CERT_REV_FAILED:
        case ERROR_INTERNET_SEC_INVALID_CERT:
        case ERROR_INTERNET_SEC_CERT_REVOKED:
            return FetchFailure::Certificate;
        case ERROR_INTERNET_CONNECTION_ABORTED:
        case ERROR_INTERNET_CONNECTION_RESET:
        case ERROR_HTTP_INVALID_SERVER_RESPONSE:
            return FetchFailure::Broken;
        default:
            return FetchFailure::Other;
    }
}

// Reads what has arrived, never waiting for a full buffer. Once the caller has left,
// the handles are not touched again: their values may already be reused.
void ReadBody(Fetch& fetch, HINTERNET request, HttpBody& body) {
    char buffer[16384];
    while (body.Reading()) {
        DWORD available = 0, got = 0;
        if (fetch.Left()) {
            body.Fail(FetchFailure::Aborted);
        } else if (!InternetQueryDataAvailable(request, &available, 0, 0) ||
                   !InternetReadFile(request, buffer,
                                     std::min<DWORD>(std::max<DWORD>(available, 1), sizeof buffer), &got)) {
            body.Fail(GetLastError() == ERROR_INTERNET_TIMEOUT ? FetchFailure::TimedOut
                                                               : FetchFailure::Broken);
        } else if (got == 0) {
            body.End();
        } else {
            fetch.Heard();
            body.Add(std::string_view(buffer, got));
        }
    }
}

std::wstring HeaderText(HINTERNET request, DWORD what) {
    wchar_t text[512] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    return HttpQueryInfoW(request, what, text, &size, nullptr) ? std::wstring(text) : std::wstring();
}

// The body is handed over before the handles close: Wine's WinINet reads the rest of
// an announced body when its request closes, however large, and nobody waits for that.
HINTERNET OpenInternet() {
    static bool widened = [] {
        DWORD connections = kConnectionsPerServer;
        InternetSetOptionW(nullptr, INTERNET_OPTION_MAX_CONNS_PER_SERVER, &connections, sizeof connections);
        InternetSetOptionW(nullptr, INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER, &connections,
                           sizeof connections);
        return true;
    }();
    (void)widened;
    HINTERNET internet = InternetOpenW(L"HTTPREAD", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (internet) SetTimeouts(internet);
    return internet;
}

const DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_BINARY |
                            INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;

// What starts at https:// never goes on in the clear: WinINet may follow a redirect to
// http:// by itself (Wine's does), so those fetches follow their redirects here, each
// only to another https:// address, at most this many.
const int kMostRedirects = 10;

bool IsRedirect(DWORD status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The absolute address a redirect's Location names, from the address that answered;
// empty when it names none.
std::wstring RedirectTarget(HINTERNET request, const std::wstring& from) {
    DWORD size = 0;
    HttpQueryInfoW(request, HTTP_QUERY_LOCATION, nullptr, &size, nullptr);
    if (size == 0 || size > 64 * 1024) return {};
    std::wstring location(size / sizeof(wchar_t) + 1, L'\0');
    if (!HttpQueryInfoW(request, HTTP_QUERY_LOCATION, &location[0], &size, nullptr)) return {};
    location.resize(size / sizeof(wchar_t));
    DWORD length = 0;
    InternetCombineUrlW(from.c_str(), location.c_str(), nullptr, &length, ICU_NO_ENCODE);
    if (length == 0) return {};
    std::wstring target(length + 1, L'\0');
    if (!InternetCombineUrlW(from.c_str(), location.c_str(), &target[0], &length, ICU_NO_ENCODE)) return {};
    target.resize(length);
    return target;
}

// Where an https:// fetch's answer sends it next: an empty address when the answer is no
// redirect, false when it sends it to anything but https://.
bool SecureRedirect(HINTERNET request, const std::wstring& from, DWORD status, std::wstring& next) {
    next.clear();
    if (!IsRedirect(status)) return true;
    next = RedirectTarget(request, from);
    return next.empty() || IsHttpsUrl(next);
}

void FetchBody(Fetch& fetch) {
    FetchResult result;
    FetchHandle own(fetch.session ? nullptr : OpenInternet(), fetch);
    if (!fetch.session && !own.Open()) {
        result.failure = FetchFailure::Other;
        result.error = GetLastError();
        fetch.Finish(result);
        return;
    }
    HINTERNET internet = fetch.session ? fetch.session : own.get();
    bool ftp = IsFtpUrl(fetch.url), secure = IsHttpsUrl(fetch.url);
    // Passive FTP: the server need not connect back through the user's firewall.
    DWORD flags =
        kRequestFlags | (ftp ? INTERNET_FLAG_PASSIVE : 0) | (secure ? INTERNET_FLAG_NO_AUTO_REDIRECT : 0);
    std::wstring url = fetch.url;
    for (int redirects = 0;; ++redirects) {
        FetchHandle request(
            InternetOpenUrlW(internet, url.c_str(), fetch.headers.empty() ? nullptr : fetch.headers.c_str(),
                             DWORD(fetch.headers.size()), flags, 0),
            fetch);
        if (!request.get()) {
            result.error = GetLastError();
            result.failure = FailureOfError(result.error, url);
            fetch.Finish(result);
            return;
        }
        if (!request.Open() || fetch.Left()) return;
        fetch.Heard();
        // An FTP file that opened is there: it has no status, and is read to its end.
        DWORD announced = ftp ? MAXDWORD : QueryNumber(request.get(), HTTP_QUERY_CONTENT_LENGTH, MAXDWORD);
        result.status = ftp ? 200 : QueryNumber(request.get(), HTTP_QUERY_STATUS_CODE, 0);
        std::wstring next;
        if (secure && !SecureRedirect(request.get(), url, result.status, next)) {
            result.failure = FetchFailure::Downgrade;
            fetch.Finish(std::move(result));
            return;
        }
        if (!next.empty() && redirects < kMostRedirects) {
            url = next;
            continue;
        }
        if (!ftp)
            result.validators = {HeaderText(request.get(), HTTP_QUERY_ETAG),
                                 HeaderText(request.get(), HTTP_QUERY_LAST_MODIFIED)};
        HttpBody body(result.status, announced == MAXDWORD ? HttpBody::kNoLength : announced, fetch.bound);
        ReadBody(fetch, request.get(), body);
        result.failure = body.Failure();
        result.body = body.Take();
        fetch.Finish(std::move(result));
        return;
    }
}

int64_t HeaderTime(HINTERNET request, DWORD what) {
    SYSTEMTIME time = {};
    DWORD size = sizeof time;
    FILETIME file = {};
    if (!HttpQueryInfoW(request, what | HTTP_QUERY_FLAG_SYSTEMTIME, &time, &size, nullptr) ||
        !SystemTimeToFileTime(&time, &file))
        return 0;
    int64_t ticks = (int64_t(file.dwHighDateTime) << 32) | file.dwLowDateTime;  // 100 ns since 1601
    int64_t seconds = ticks / 10000000 - 11644473600LL;
    return seconds > 0 ? seconds : 0;  // a time before 1970 says nothing useful
}

uint64_t HeaderNumber(HINTERNET request, DWORD what) {
    std::wstring text = HeaderText(request, what);
    uint64_t n = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9' || n > UINT64_MAX / 10 - 9) return 0;
        n = n * 10 + (c - L'0');
    }
    return n;
}

void FetchHead(Fetch& fetch) {
    FetchHandle internet(OpenInternet(), fetch);
    if (!internet.Open()) return;
    bool secure = IsHttpsUrl(fetch.url);
    std::wstring url = fetch.url;
    for (int redirects = 0;; ++redirects) {
        URL_COMPONENTSW parts = {sizeof parts};
        parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;  // point into the URL
        if (!InternetCrackUrlW(url.c_str(), 0, 0, &parts) || !parts.lpszHostName) return;
        std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
        std::wstring path =
            std::wstring(parts.lpszUrlPath ? parts.lpszUrlPath : L"", parts.dwUrlPathLength) +
            std::wstring(parts.lpszExtraInfo ? parts.lpszExtraInfo : L"", parts.dwExtraInfoLength);
        FetchHandle connection(InternetConnectW(internet.get(), host.c_str(), parts.nPort, nullptr, nullptr,
                                                INTERNET_SERVICE_HTTP, 0, 0),
                               fetch);
        if (!connection.Open()) return;
        DWORD flags = kRequestFlags | (parts.nScheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0) |
                      (secure ? INTERNET_FLAG_NO_AUTO_REDIRECT : 0);
        FetchHandle request(HttpOpenRequestW(connection.get(), L"HEAD", path.empty() ? L"/" : path.c_str(),
                                             nullptr, nullptr, nullptr, flags, 0),
                            fetch);
        if (!request.Open()) return;
        HttpHeadAnswer answer;
        if (!HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0)) {
            // Told apart, so a download can say at once that nobody answers.
            if (GetLastError() != ERROR_INTERNET_CANNOT_CONNECT || fetch.Left()) return;
            answer.refused = true;
            fetch.head = answer;
            fetch.Finish({});
            return;
        }
        if (fetch.Left()) return;
        answer.status = QueryNumber(request.get(), HTTP_QUERY_STATUS_CODE, 0);
        // Sent on to a plain address: no answer, and no request for the file in the clear.
        std::wstring next;
        if (secure && !SecureRedirect(request.get(), url, answer.status, next)) return;
        if (!next.empty() && redirects < kMostRedirects) {
            url = next;
            continue;
        }
        answer.length = HeaderNumber(request.get(), HTTP_QUERY_CONTENT_LENGTH);
        answer.etag = HeaderText(request.get(), HTTP_QUERY_ETAG);
        answer.modified = HeaderTime(request.get(), HTTP_QUERY_LAST_MODIFIED);
        fetch.head = answer;
        fetch.Finish({});
        return;
    }
}

DWORD WINAPI FetchThread(void* param) {
    std::unique_ptr<std::shared_ptr<Fetch>> fetch(static_cast<std::shared_ptr<Fetch>*>(param));
    (*fetch)->work(**fetch);
    FetchResult left;  // when it ended without a result: the caller has gone
    left.failure = FetchFailure::Aborted;
    (*fetch)->Finish(left);
    return 0;
}

FetchResult Failed(FetchFailure why) {
    FetchResult result;
    result.failure = why;
    return result;
}

// Runs the fetch on its own thread and waits for it, for an abort, for silenceMs
// without a byte or for the time limit; None when it finished in time (its result is
// then read), else why not.
FetchFailure RunFetch(const std::shared_ptr<Fetch>& fetch, HttpAbort* abort, DWORD timeMs, DWORD silenceMs) {
    if (!IsHttpUrl(fetch->url) && !(fetch->work == FetchBody && IsFtpUrl(fetch->url)))
        return FetchFailure::NotAnAddress;
    if (abort && abort->Aborted()) return FetchFailure::Aborted;
    auto* shared = new std::shared_ptr<Fetch>(fetch);
    sys::Handle thread(CreateThread(nullptr, 0, FetchThread, shared, 0, nullptr));
    if (!thread) {
        delete shared;
        return FetchFailure::Other;
    }
    HANDLE waits[] = {fetch->done.get(), abort ? abort->Event() : nullptr};
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start, silent = fetch->SilentFor();
        if (elapsed >= timeMs || silent >= silenceMs) break;
        DWORD woke = WaitForMultipleObjects(abort ? 2 : 1, waits, FALSE,
                                            std::min(timeMs - elapsed, silenceMs - silent));
        if (woke == WAIT_OBJECT_0 && !(abort && abort->Aborted())) return FetchFailure::None;
        if (woke != WAIT_TIMEOUT) {
            fetch->Leave();
            return FetchFailure::Aborted;
        }
    }
    fetch->Leave();
    return FetchFailure::TimedOut;
}

}  // namespace

FetchResult HttpFetch(const std::wstring& url, HttpAbort* abort, size_t bodyBound, DWORD timeMs,
                      DWORD silenceMs) {
    auto fetch = std::make_shared<Fetch>(url, bodyBound, FetchBody);
    FetchFailure failure = RunFetch(fetch, abort, timeMs, silenceMs);
    return failure == FetchFailure::None ? std::move(fetch->result) : Failed(failure);
}

namespace {

// A header value fit to send back: a kept value with a line break (a damaged file) is
// not sent at all.
bool SendableValue(const std::wstring& value) {
    return !value.empty() && value.size() < 512 &&
           std::all_of(value.begin(), value.end(), [](wchar_t c) { return c >= 0x20 && c < 0x7f; });
}

}  // namespace

HttpSession::HttpSession() : handle_(OpenInternet()) {}

HttpSession::~HttpSession() {
    if (handle_) InternetCloseHandle(handle_);
}

FetchResult HttpFetchIfChanged(const std::wstring& url, const HttpValidators& kept, HttpAbort* abort,
                               size_t bodyBound, const HttpSession* session) {
    std::wstring headers;
    if (SendableValue(kept.etag)) headers += L"If-None-Match: " + kept.etag + L"\r\n";
    if (SendableValue(kept.lastModified)) headers += L"If-Modified-Since: " + kept.lastModified + L"\r\n";
    auto fetch = std::make_shared<Fetch>(url, bodyBound, FetchBody, headers,
                                         session && session->Handle() ? session->Handle() : nullptr);
    FetchFailure failure = RunFetch(fetch, abort, kFetchTimeMs, kSilenceMs);
    return failure == FetchFailure::None ? std::move(fetch->result) : Failed(failure);
}

std::string HttpGet(const std::wstring& url, HttpAbort* abort, size_t bodyBound, DWORD timeMs) {
    return HttpFetch(url, abort, bodyBound, timeMs).body;
}

HttpHeadAnswer HttpHead(const std::wstring& url, HttpAbort* abort, DWORD timeMs) {
    auto fetch = std::make_shared<Fetch>(url, 0, FetchHead);
    return RunFetch(fetch, abort, timeMs, timeMs) == FetchFailure::None ? fetch->head : HttpHeadAnswer();
}

}  // namespace catalog
