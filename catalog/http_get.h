// Whole-body HTTP(S) or FTP GET for the catalog and item pictures.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "catalog/http_body.h"
#include "sys/win_handle.h"

namespace catalog {

// Bodies above this are refused: no catalog comes near it. Pictures pass less.
const size_t kMaxBodyBytes = 64u * 1024 * 1024;
// The most a fetch may take, however steadily its body trickles.
const DWORD kFetchTimeMs = 60 * 1000;
// The longest a fetch waits without a byte: a server that took the connection and
// says nothing is given up long before the whole time is out.
const DWORD kSilenceMs = 20 * 1000;

// Connections the program keeps to one server at once: pictures are fetched on as
// many (older WinINets allow 2 unless told).
const int kConnectionsPerServer = 8;

// Lets another thread abandon fetches in progress (closing the window does): they
// return at once, with nothing.
class HttpAbort {
public:
    HttpAbort() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    HttpAbort(const HttpAbort&) = delete;
    HttpAbort& operator=(const HttpAbort&) = delete;

    void Abort() { SetEvent(event_.get()); }  // the fetches running now, and every later one
    bool Aborted() const { return WaitForSingleObject(event_.get(), 0) == WAIT_OBJECT_0; }
    HANDLE Event() const { return event_.get(); }

private:
    sys::Handle event_;  // manual reset: set once, for good
};

// What a server said of the version it sent (ETag and Last-Modified, as sent; empty
// when not said): asked with them, it answers 304 while it still has that version.
struct HttpValidators {
    std::wstring etag;
    std::wstring lastModified;
};

struct FetchResult {
    std::string body;
    FetchFailure failure = FetchFailure::None;
    unsigned status = 0;        // the answer's status, when one came
    unsigned long error = 0;    // the system's error code, for FetchFailure::Other
    HttpValidators validators;  // of an http or https answer
};

// A GET through the proxy of the user's Internet Options (http, https or ftp). The
// whole body of a successful (2xx) answer, or of an FTP file; nothing, with the reason, when the address
// cannot be reached, the status is not 2xx, the body ends before its announced length, it is larger than
// bodyBound, nothing comes for silenceMs, the fetch takes longer than timeMs, or it was abandoned.
FetchResult HttpFetch(const std::wstring& url, HttpAbort* abort = nullptr, size_t bodyBound = kMaxBodyBytes,
                      DWORD timeMs = kFetchTimeMs, DWORD silenceMs = kSilenceMs);

// A WinINet session (the user's Internet Options) for fetches made one after another:
// they share its settings and the connections it keeps alive instead of opening their own.
class HttpSession {
public:
    HttpSession();
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;
    void* Handle() const { return handle_; }  // null when WinINet could not open one

private:
    void* handle_;
};

// HttpFetch through session (none: a session of its own), asking only for a version
// other than the one kept: an answer of status 304 (a Status failure) says the kept
// one is current.
FetchResult HttpFetchIfChanged(const std::wstring& url, const HttpValidators& kept, HttpAbort* abort,
                               size_t bodyBound, const HttpSession* session = nullptr);

// HttpFetch's body alone.
std::string HttpGet(const std::wstring& url, HttpAbort* abort = nullptr, size_t bodyBound = kMaxBodyBytes,
                    DWORD timeMs = kFetchTimeMs);

// What a HEAD request learns of a file, for a download to know its size and whether it
// changed. A zero or empty value was not said.
struct HttpHeadAnswer {
    unsigned status = 0;   // 0: no answer (unreachable, abandoned, out of time)
    bool refused = false;  // no answer because no connection could be made
    uint64_t length = 0;   // Content-Length
    std::wstring etag;     // as sent
    int64_t modified = 0;  // Last-Modified, in seconds since 1970
};
// The most a HEAD request may take: a download waits for it before it starts.
const DWORD kHeadTimeMs = 10 * 1000;

// A HEAD request to an http or https address, through the same WinINet as HttpGet.
HttpHeadAnswer HttpHead(const std::wstring& url, HttpAbort* abort = nullptr, DWORD timeMs = kHeadTimeMs);

}  // namespace catalog
