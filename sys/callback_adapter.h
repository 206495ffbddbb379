// Window-procedure entry points made at run time: each forwards a stdcall call to
// one operation of one object, so a window can be handled by a member function.
#pragma once
#include <cstddef>
#include <type_traits>

namespace sys {

// Options of MakeCallbackAdapter.
enum : unsigned {
    kAdapterNoOptions = 0,
    kAdapterCallerCleans = 1,  // the caller removes the arguments (cdecl shape)
};

// Owns the executable memory of one adapter; empty when making it failed.
class CallbackAdapter {
public:
    CallbackAdapter() = default;
    ~CallbackAdapter();
    CallbackAdapter(CallbackAdapter&& o) noexcept;
    CallbackAdapter& operator=(CallbackAdapter&& o) noexcept;
    CallbackAdapter(const CallbackAdapter&) = delete;
    CallbackAdapter& operator=(const CallbackAdapter&) = delete;

    bool empty() const { return code_ == nullptr; }
    explicit operator bool() const { return code_ != nullptr; }
    // The entry point; call it with the argument count it was made for.
    void* entry() const { return code_; }
    template <typename Fn>
    Fn as() const {
        return reinterpret_cast<Fn>(code_);
    }
    size_t size() const { return size_; }

private:
    friend CallbackAdapter MakeCallbackAdapterTo(void*, const void*, int, unsigned);
    void Free();
    void* code_ = nullptr;
    size_t size_ = 0;
};

// Forwards calls with argCount 32-bit arguments to routine(object, args...), a
// stdcall routine whose first argument is the object. The caller's ebx, esi, edi,
// ebp and floating-point control word survive the call; the routine runs with a
// freshly initialised FPU. Empty when routine or object is null, argCount * 4 is
// outside 0..512, or options are unknown.
CallbackAdapter MakeCallbackAdapterTo(void* object, const void* routine, int argCount,
                                      unsigned options = kAdapterNoOptions);

// Raw form of MakeCallbackAdapter: object must point at an object whose first word
// is its virtual table.
CallbackAdapter MakeCallbackAdapterRaw(void* object, int operation, int argCount,
                                       unsigned options = kAdapterNoOptions);

// Forwards to operation number `operation` of the object's virtual table, counted
// from 1: entries 1 and 2 are the two destructor entries of a class whose first
// virtual member is its destructor, so 3 is the first virtual member declared after
// it. That member must be declared `virtual R __stdcall Name(...)`, which passes the
// object as the first stack argument. Empty when the entry is 0 or the arguments are
// out of range (see MakeCallbackAdapterTo).
template <typename T>
CallbackAdapter MakeCallbackAdapter(T* object, int operation, int argCount,
                                    unsigned options = kAdapterNoOptions) {
    static_assert(std::is_polymorphic<T>::value, "the object needs a virtual table");
    return MakeCallbackAdapterRaw(static_cast<void*>(object), operation, argCount, options);
}

}  // namespace sys
