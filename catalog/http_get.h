// Whole-body HTTP(S) GET for the catalog and item pictures.
#pragma once
#include <windows.h>
#include <wininet.h>

#include <string>
#include <vector>

#include "sys/lock.h"

namespace catalog {

// Bodies above this are refused: no catalog comes near it. Pictures pass less.
const size_t kMaxBodyBytes = 64u * 1024 * 1024;
// The most a body may take to arrive, however steadily it trickles.
const DWORD kBodyTimeMs = 60 * 1000;

// Lets another thread abandon a fetch in progress (closing the window does). Every
// WinINet handle of the fetch is closed exactly once, under this lock: by the fetch
// when it is done, or by Abort, never by both (a closed handle's value can be given
// to a new handle at once).
class HttpAbort {
public:
    HttpAbort() = default;
    HttpAbort(const HttpAbort&) = delete;
    HttpAbort& operator=(const HttpAbort&) = delete;

    void Abort();  // the fetch running now, and every later one, gives up at once
    bool Aborted() const { return aborted_; }

    // For HttpGet: takes charge of a handle just opened. False when already aborted;
    // the handle is closed then.
    bool Adopt(HINTERNET handle);
    // Closes the handle unless Abort has closed it.
    void Close(HINTERNET handle);

private:
    sys::CriticalSection lock_;
    std::vector<HINTERNET> handles_;  // newest last
    volatile bool aborted_ = false;
};

// The whole body of a successful (2xx) answer. Empty when the address cannot be
// reached, the status is not 2xx, the body ends before its announced length, it is
// larger than bodyBound, it takes longer than bodyTimeMs, or the fetch was abandoned.
std::string HttpGet(const std::wstring& url, HttpAbort* abort = nullptr, size_t bodyBound = kMaxBodyBytes,
                    DWORD bodyTimeMs = kBodyTimeMs);

}  // namespace catalog
