// Thin owners of Windows handles: each closes its handle once, on destruction.
#pragma once
#include <windows.h>

#include <utility>

namespace sys {

// What an owner holds when it holds nothing: null, or INVALID_HANDLE_VALUE for files.
// (A pointer constant like INVALID_HANDLE_VALUE cannot be a template argument itself.)
struct NullIsEmpty {
    template <typename T>
    static T Value() {
        return T();
    }
};
struct InvalidIsEmpty {
    template <typename T>
    static T Value() {
        return INVALID_HANDLE_VALUE;
    }
};

template <typename T, typename Closer, typename EmptyIs = NullIsEmpty>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(T h) : h_(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Empty())) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) reset(std::exchange(o.h_, Empty()));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    T get() const { return h_; }
    T release() { return std::exchange(h_, Empty()); }
    explicit operator bool() const { return h_ != Empty(); }
    void reset(T h = Empty()) {
        if (h_ != Empty()) Closer()(h_);
        h_ = h;
    }
    T* out() {  // for functions that hand a new handle back through a pointer
        reset();
        return &h_;
    }

private:
    static T Empty() { return EmptyIs::template Value<T>(); }
    T h_ = Empty();
};

struct CloseHandleCloser {
    void operator()(HANDLE h) const { CloseHandle(h); }
};
struct RegKeyCloser {
    void operator()(HKEY h) const { RegCloseKey(h); }
};
struct GdiObjectCloser {
    void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
struct DcCloser {
    void operator()(HDC h) const { DeleteDC(h); }
};

// Kernel objects (processes, threads, pipes, events).
using Handle = UniqueHandle<HANDLE, CloseHandleCloser>;
// Files, whose failure value is INVALID_HANDLE_VALUE.
using FileHandle = UniqueHandle<HANDLE, CloseHandleCloser, InvalidIsEmpty>;
using RegKey = UniqueHandle<HKEY, RegKeyCloser>;
using GdiObject = UniqueHandle<HGDIOBJ, GdiObjectCloser>;
using MemoryDc = UniqueHandle<HDC, DcCloser>;

}  // namespace sys
