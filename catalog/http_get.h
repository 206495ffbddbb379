// Whole-body HTTP(S) GET for the catalog and item pictures.
#pragma once
#include <windows.h>

#include <string>

#include "sys/lock.h"

namespace catalog {

// Bodies above this are refused: no catalog or picture comes near it.
const size_t kMaxBodyBytes = 64u * 1024 * 1024;

// Lets another thread abandon a fetch in progress (closing the window does).
class HttpAbort {
public:
    HttpAbort() = default;
    HttpAbort(const HttpAbort&) = delete;
    HttpAbort& operator=(const HttpAbort&) = delete;

    void Abort();  // the fetch running now, and every later one, gives up at once
    bool Aborted() const { return aborted_; }

    // For HttpGet: notes the handle to close on Abort; false when already aborted.
    bool Track(void* handle);  // a WinINet handle
    void Untrack();

private:
    sys::CriticalSection lock_;
    void* handle_ = nullptr;
    volatile bool aborted_ = false;
};

// The whole body of a successful (2xx) answer. Empty when the address cannot be
// reached, the status is not 2xx, the body ends before its announced length, it is
// larger than kMaxBodyBytes, or the fetch was abandoned.
std::string HttpGet(const std::wstring& url, HttpAbort* abort = nullptr);

}  // namespace catalog
