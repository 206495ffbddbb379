// WinINet loads at its first call (sys/system_dlls.cpp): its functions are called
// through the delay-loading stubs, which a dllimport declaration would bypass.
#define DECLSPEC_IMPORT
#include "catalog/http_get.h"

#include <wininet.h>

namespace catalog {

void HttpAbort::Abort() {
    sys::Lock lock(lock_);
    aborted_ = true;
    if (handle_) InternetCloseHandle(handle_);  // a blocked read on it returns at once
    handle_ = nullptr;
}

bool HttpAbort::Track(void* handle) {
    sys::Lock lock(lock_);
    if (aborted_) return false;
    handle_ = handle;
    return true;
}

void HttpAbort::Untrack() {
    sys::Lock lock(lock_);
    handle_ = nullptr;
}

namespace {

// Closes the session unless an abort has closed it already.
struct Session {
    HINTERNET handle;
    HttpAbort* abort;
    ~Session() {
        bool mine = true;
        if (abort) {
            mine = !abort->Aborted();
            abort->Untrack();
        }
        if (handle && mine) InternetCloseHandle(handle);
    }
};

DWORD QueryNumber(HINTERNET request, DWORD what, DWORD fallback) {
    DWORD value = 0, size = sizeof value;
    return HttpQueryInfoW(request, what | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr) ? value : fallback;
}

bool IsHttpUrl(const std::wstring& url) {
    return _wcsnicmp(url.c_str(), L"http://", 7) == 0 || _wcsnicmp(url.c_str(), L"https://", 8) == 0;
}

}  // namespace

std::string HttpGet(const std::wstring& url, HttpAbort* abort) {
    if (!IsHttpUrl(url)) return {};
    HINTERNET internet = InternetOpenW(L"HTTPREAD", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!internet) return {};
    Session session{internet, abort};
    if (abort && !abort->Track(internet)) return {};

    // Closing the session (on abort) closes the request under it too.
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_BINARY | INTERNET_FLAG_NO_CACHE_WRITE |
                  INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;
    HINTERNET request = InternetOpenUrlW(internet, url.c_str(), nullptr, 0, flags, 0);
    if (!request) return {};

    std::string body;
    DWORD status = QueryNumber(request, HTTP_QUERY_STATUS_CODE, 0);
    DWORD announced = QueryNumber(request, HTTP_QUERY_CONTENT_LENGTH, MAXDWORD);
    bool ok = status >= 200 && status < 300 && (announced == MAXDWORD || announced <= kMaxBodyBytes);
    char buf[16384];
    while (ok) {
        DWORD got = 0;
        if (!InternetReadFile(request, buf, sizeof buf, &got)) ok = false;
        if (!ok || got == 0) break;
        if (body.size() + got > kMaxBodyBytes)
            ok = false;
        else
            body.append(buf, got);
    }
    if (ok && announced != MAXDWORD && body.size() != announced) ok = false;  // cut off on the way
    if (abort && abort->Aborted()) ok = false;
    if (!abort || !abort->Aborted()) InternetCloseHandle(request);
    return ok ? body : std::string();
}

}  // namespace catalog
