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
    Fetch(const std::wstring& url, size_t bound, void (*work)(Fetch&)) : url(url), bound(bound), work(work) {}

    const std::wstring url;
    const size_t bound;
    void (*const work)(Fetch&);  // the WinINet calls, on the fetch's own thread
    sys::Handle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::string body;     // the thread's result, read once done is set
    HttpHeadAnswer head;  // the same, of a HEAD request

    // Hands the result to the caller, once (the thread's own calls only).
    void Finish(std::string result) {
        if (finished) return;
        finished = true;
        body = std::move(result);
        SetEvent(done.get());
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

// Reads what has arrived, never waiting for a full buffer. Once the caller has left,
// the handles are not touched again: their values may already be reused.
void ReadBody(Fetch& fetch, HINTERNET request, HttpBody& body) {
    char buffer[16384];
    while (body.Reading()) {
        DWORD available = 0, got = 0;
        if (fetch.Left() || !InternetQueryDataAvailable(request, &available, 0, 0) ||
            !InternetReadFile(request, buffer, std::min<DWORD>(std::max<DWORD>(available, 1), sizeof buffer),
                              &got)) {
            body.Fail();
        } else if (got == 0) {
            body.End();
        } else {
            body.Add(std::string_view(buffer, got));
        }
    }
}

HINTERNET OpenInternet() {
    HINTERNET internet = InternetOpenW(L"HTTPREAD", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (internet) SetTimeouts(internet);
    return internet;
}

const DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_BINARY |
                            INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;

// The body is handed over before the handles close: Wine's WinINet reads the rest of
// an announced body when its request closes, however large, and nobody waits for that.
void FetchBody(Fetch& fetch) {
    FetchHandle internet(OpenInternet(), fetch);
    if (!internet.Open()) return;
    FetchHandle request(InternetOpenUrlW(internet.get(), fetch.url.c_str(), nullptr, 0, kRequestFlags, 0),
                        fetch);
    if (!request.Open() || fetch.Left()) return;
    DWORD announced = QueryNumber(request.get(), HTTP_QUERY_CONTENT_LENGTH, MAXDWORD);
    HttpBody body(QueryNumber(request.get(), HTTP_QUERY_STATUS_CODE, 0),
                  announced == MAXDWORD ? HttpBody::kNoLength : announced, fetch.bound);
    ReadBody(fetch, request.get(), body);
    fetch.Finish(body.Take());
}

std::wstring HeaderText(HINTERNET request, DWORD what) {
    wchar_t text[512] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    return HttpQueryInfoW(request, what, text, &size, nullptr) ? std::wstring(text) : std::wstring();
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
    URL_COMPONENTSW parts = {sizeof parts};
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;  // point into the URL
    if (!InternetCrackUrlW(fetch.url.c_str(), 0, 0, &parts) || !parts.lpszHostName) return;
    std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path =
        std::wstring(parts.lpszUrlPath ? parts.lpszUrlPath : L"", parts.dwUrlPathLength) +
        std::wstring(parts.lpszExtraInfo ? parts.lpszExtraInfo : L"", parts.dwExtraInfoLength);
    FetchHandle internet(OpenInternet(), fetch);
    if (!internet.Open()) return;
    FetchHandle connection(InternetConnectW(internet.get(), host.c_str(), parts.nPort, nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0),
                           fetch);
    if (!connection.Open()) return;
    DWORD flags = kRequestFlags | (parts.nScheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0);
    FetchHandle request(HttpOpenRequestW(connection.get(), L"HEAD", path.empty() ? L"/" : path.c_str(),
                                         nullptr, nullptr, nullptr, flags, 0),
                        fetch);
    if (!request.Open() || !HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0) || fetch.Left()) return;
    HttpHeadAnswer answer;
    answer.status = QueryNumber(request.get(), HTTP_QUERY_STATUS_CODE, 0);
    answer.length = HeaderNumber(request.get(), HTTP_QUERY_CONTENT_LENGTH);
    answer.etag = HeaderText(request.get(), HTTP_QUERY_ETAG);
    answer.modified = HeaderTime(request.get(), HTTP_QUERY_LAST_MODIFIED);
    fetch.head = answer;
    fetch.Finish({});
}

DWORD WINAPI FetchThread(void* param) {
    std::unique_ptr<std::shared_ptr<Fetch>> fetch(static_cast<std::shared_ptr<Fetch>*>(param));
    (*fetch)->work(**fetch);
    (*fetch)->Finish({});  // when it ended without a result
    return 0;
}

// Runs the fetch on its own thread and waits for it, for an abort or for the time
// limit; true when it finished in time (its result is then read).
bool RunFetch(const std::shared_ptr<Fetch>& fetch, HttpAbort* abort, DWORD timeMs) {
    if (!IsHttpUrl(fetch->url) || (abort && abort->Aborted())) return false;
    auto* shared = new std::shared_ptr<Fetch>(fetch);
    sys::Handle thread(CreateThread(nullptr, 0, FetchThread, shared, 0, nullptr));
    if (!thread) {
        delete shared;
        return false;
    }
    HANDLE waits[] = {fetch->done.get(), abort ? abort->Event() : nullptr};
    DWORD woke = WaitForMultipleObjects(abort ? 2 : 1, waits, FALSE, timeMs);
    if (woke == WAIT_OBJECT_0 && !(abort && abort->Aborted())) return true;
    fetch->Leave();
    return false;
}

}  // namespace

std::string HttpGet(const std::wstring& url, HttpAbort* abort, size_t bodyBound, DWORD timeMs) {
    auto fetch = std::make_shared<Fetch>(url, bodyBound, FetchBody);
    return RunFetch(fetch, abort, timeMs) ? std::move(fetch->body) : std::string();
}

HttpHeadAnswer HttpHead(const std::wstring& url, HttpAbort* abort, DWORD timeMs) {
    auto fetch = std::make_shared<Fetch>(url, 0, FetchHead);
    return RunFetch(fetch, abort, timeMs) ? fetch->head : HttpHeadAnswer();
}

}  // namespace catalog
