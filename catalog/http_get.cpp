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
    Fetch(const std::wstring& url, size_t bound) : url(url), bound(bound), heardAt(LONG(GetTickCount())) {}

    const std::wstring url;
    const size_t bound;
    sys::Handle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    FetchResult result;     // the thread's, read once done is set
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

bool IsHttpUrl(const std::wstring& url) {
    return _wcsnicmp(url.c_str(), L"http://", 7) == 0 || _wcsnicmp(url.c_str(), L"https://", 8) == 0;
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

// The body is handed over before the handles close: Wine's WinINet reads the rest of
// an announced body when its request closes, however large, and nobody waits for that.
void FetchBody(Fetch& fetch) {
    FetchResult result;
    FetchHandle internet(InternetOpenW(L"HTTPREAD", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0),
                         fetch);
    if (!internet.Open()) {
        result.failure = FetchFailure::Other;
        result.error = GetLastError();
        fetch.Finish(result);
        return;
    }
    SetTimeouts(internet.get());
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_BINARY | INTERNET_FLAG_NO_CACHE_WRITE |
                  INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;
    FetchHandle request(InternetOpenUrlW(internet.get(), fetch.url.c_str(), nullptr, 0, flags, 0), fetch);
    if (!request.get()) {
        result.error = GetLastError();
        result.failure = FailureOfError(result.error, fetch.url);
        fetch.Finish(result);
        return;
    }
    if (!request.Open() || fetch.Left()) return;
    fetch.Heard();
    DWORD announced = QueryNumber(request.get(), HTTP_QUERY_CONTENT_LENGTH, MAXDWORD);
    result.status = QueryNumber(request.get(), HTTP_QUERY_STATUS_CODE, 0);
    HttpBody body(result.status, announced == MAXDWORD ? HttpBody::kNoLength : announced, fetch.bound);
    ReadBody(fetch, request.get(), body);
    result.failure = body.Failure();
    result.body = body.Take();
    fetch.Finish(std::move(result));
}

DWORD WINAPI FetchThread(void* param) {
    std::unique_ptr<std::shared_ptr<Fetch>> fetch(static_cast<std::shared_ptr<Fetch>*>(param));
    FetchBody(**fetch);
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

}  // namespace

FetchResult HttpFetch(const std::wstring& url, HttpAbort* abort, size_t bodyBound, DWORD timeMs,
                      DWORD silenceMs) {
    if (!IsHttpUrl(url)) return Failed(FetchFailure::NotAnAddress);
    if (abort && abort->Aborted()) return Failed(FetchFailure::Aborted);
    auto fetch = std::make_shared<Fetch>(url, bodyBound);
    auto* shared = new std::shared_ptr<Fetch>(fetch);
    sys::Handle thread(CreateThread(nullptr, 0, FetchThread, shared, 0, nullptr));
    if (!thread) {
        delete shared;
        return Failed(FetchFailure::Other);
    }
    HANDLE waits[] = {fetch->done.get(), abort ? abort->Event() : nullptr};
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start, silent = fetch->SilentFor();
        if (elapsed >= timeMs || silent >= silenceMs) break;
        DWORD woke = WaitForMultipleObjects(abort ? 2 : 1, waits, FALSE,
                                            std::min(timeMs - elapsed, silenceMs - silent));
        if (woke == WAIT_OBJECT_0 && !(abort && abort->Aborted())) return std::move(fetch->result);
        if (woke != WAIT_TIMEOUT) {
            fetch->Leave();
            return Failed(FetchFailure::Aborted);
        }
    }
    fetch->Leave();
    return Failed(FetchFailure::TimedOut);
}

std::string HttpGet(const std::wstring& url, HttpAbort* abort, size_t bodyBound, DWORD timeMs) {
    return HttpFetch(url, abort, bodyBound, timeMs).body;
}

}  // namespace catalog
