// Thin owners of Windows handles: each closes its handle once, on destruction.
#pragma once
#include <windows.h>

#include <utility>

namespace sys {

template <typename T, typename Closer, T kEmpty>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(T h) : h_(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, kEmpty)) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) reset(std::exchange(o.h_, kEmpty));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    T get() const { return h_; }
    T release() { return std::exchange(h_, kEmpty); }
    explicit operator bool() const { return h_ != kEmpty; }
    void reset(T h = kEmpty) {
        if (h_ != kEmpty) Closer()(h_);
        h_ = h;
    }
    T* out() {  // for functions that hand a new handle back through a pointer
        reset();
        return &h_;
    }

private:
    T h_ = kEmpty;
};

struct CloseHandleCloser {
    void operator()(HANDLE h) const { CloseHandle(h); }
};
struct FindCloser {
    void operator()(HANDLE h) const { FindClose(h); }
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
struct LibraryCloser {
    void operator()(HMODULE h) const { FreeLibrary(h); }
};

// Kernel objects (processes, threads, pipes, events).
using Handle = UniqueHandle<HANDLE, CloseHandleCloser, nullptr>;
// Files, whose failure value is INVALID_HANDLE_VALUE.
using FileHandle = UniqueHandle<HANDLE, CloseHandleCloser, INVALID_HANDLE_VALUE>;
using FindHandle = UniqueHandle<HANDLE, FindCloser, INVALID_HANDLE_VALUE>;
using RegKey = UniqueHandle<HKEY, RegKeyCloser, nullptr>;
using GdiObject = UniqueHandle<HGDIOBJ, GdiObjectCloser, nullptr>;
using MemoryDc = UniqueHandle<HDC, DcCloser, nullptr>;
using Library = UniqueHandle<HMODULE, LibraryCloser, nullptr>;

}  // namespace sys
