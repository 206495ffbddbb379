#include "catalog/http_get.h"

#include <algorithm>

#include "catalog/http_body.h"

namespace catalog {

namespace {

// WinINet waits without end by default; a server that stops answering gives up the
// fetch after these (each read waits at most the receive time).
const DWORD kConnectTimeoutMs = 10 * 1000;
const DWORD kSendTimeoutMs = 15 * 1000;
const DWORD kReceiveTimeoutMs = 15 * 1000;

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

// One handle of the fetch, closed once when it goes.
class FetchHandle {
public:
    FetchHandle(HINTERNET handle, HttpAbort* abort) : handle_(handle), abort_(abort) {}
    ~FetchHandle() {
        if (!handle_) return;
        if (abort_)
            abort_->Close(handle_);
        else
            InternetCloseHandle(handle_);
    }
    FetchHandle(const FetchHandle&) = delete;
    FetchHandle& operator=(const FetchHandle&) = delete;
    // False when there is none or the fetch was abandoned (and the handle closed).
    bool Open() {
        if (!handle_) return false;
        if (abort_ && !abort_->Adopt(handle_)) handle_ = nullptr;
        return handle_ != nullptr;
    }
    HINTERNET get() const { return handle_; }

private:
    HINTERNET handle_;
    HttpAbort* abort_;
};

DWORD QueryNumber(HINTERNET request, DWORD what, DWORD fallback) {
    DWORD value = 0, size = sizeof value;
    return HttpQueryInfoW(request, what | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr) ? value : fallback;
}

bool IsHttpUrl(const std::wstring& url) {
    return _wcsnicmp(url.c_str(), L"http://", 7) == 0 || _wcsnicmp(url.c_str(), L"https://", 8) == 0;
}

// Reads what has arrived, never waiting for a full buffer: each call returns within
// the receive time-out, so the whole body's time limit is checked between calls.
// An aborted fetch stops touching its handles, whose values may already be reused.
void ReadBody(HINTERNET request, HttpBody& body, DWORD timeMs, const HttpAbort* abort) {
    DWORD start = GetTickCount();
    char buffer[16384];
    while (body.Reading()) {
        DWORD available = 0, got = 0;
        if ((abort && abort->Aborted()) || GetTickCount() - start > timeMs ||
            !InternetQueryDataAvailable(request, &available, 0, 0) ||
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

}  // namespace

void HttpAbort::Abort() {
    sys::Lock lock(lock_);
    aborted_ = true;
    // The request before its session; a blocked read on it returns at once.
    for (auto it = handles_.rbegin(); it != handles_.rend(); ++it) InternetCloseHandle(*it);
    handles_.clear();
}

bool HttpAbort::Adopt(HINTERNET handle) {
    sys::Lock lock(lock_);
    if (aborted_) {
        InternetCloseHandle(handle);
        return false;
    }
    handles_.push_back(handle);
    return true;
}

void HttpAbort::Close(HINTERNET handle) {
    sys::Lock lock(lock_);
    auto it = std::find(handles_.begin(), handles_.end(), handle);
    if (it == handles_.end()) return;  // Abort closed it
    handles_.erase(it);
    InternetCloseHandle(handle);
}

std::string HttpGet(const std::wstring& url, HttpAbort* abort, size_t bodyBound, DWORD bodyTimeMs) {
    if (!IsHttpUrl(url)) return {};
    FetchHandle internet(InternetOpenW(L"HTTPREAD", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0), abort);
    if (!internet.Open()) return {};
    SetTimeouts(internet.get());

    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_BINARY | INTERNET_FLAG_NO_CACHE_WRITE |
                  INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;
    FetchHandle request(InternetOpenUrlW(internet.get(), url.c_str(), nullptr, 0, flags, 0), abort);
    if (!request.Open()) return {};

    DWORD announced = QueryNumber(request.get(), HTTP_QUERY_CONTENT_LENGTH, MAXDWORD);
    HttpBody body(QueryNumber(request.get(), HTTP_QUERY_STATUS_CODE, 0),
                  announced == MAXDWORD ? HttpBody::kNoLength : announced, bodyBound);
    ReadBody(request.get(), body, bodyTimeMs, abort);
    if (abort && abort->Aborted()) body.Fail();
    return body.Take();
}

}  // namespace catalog
