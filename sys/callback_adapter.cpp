#include "sys/callback_adapter.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace sys {

namespace {

constexpr int kMaxArgBytes = 512;

// Frame an adapter builds, ebp-relative:
//   [ebp+8...]  the caller's arguments
//   [ebp+4]     return address into the caller
//   [ebp]       caller's ebp
//   [ebp-4]     bytes to remove on return
//   [ebp-8]     ebx, [ebp-12] esi, [ebp-16] edi
//   [ebp-20]    caller's FPU control word
//   below       padding to 16 bytes, copied arguments, object, return address =
//               the shared epilogue
constexpr uint8_t kControlWordOffset = 0xEC;  // -20

class CodeBuffer {
public:
    void Bytes(std::initializer_list<uint8_t> b) { code_.insert(code_.end(), b); }
    void Word(uint32_t v) {
        for (int i = 0; i < 4; ++i) code_.push_back(uint8_t(v >> (8 * i)));
    }
    const std::vector<uint8_t>& code() const { return code_; }

private:
    std::vector<uint8_t> code_;
};

// Copies code into fresh executable pages, read-only once written; null on failure.
void* PlaceCode(const std::vector<uint8_t>& code) {
    void* mem = VirtualAlloc(nullptr, code.size(), MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
    if (!mem) return nullptr;
    memcpy(mem, code.data(), code.size());
    DWORD old;
    VirtualProtect(mem, code.size(), PAGE_EXECUTE_READ, &old);
    FlushInstructionCache(GetCurrentProcess(), mem, code.size());
    return mem;
}

// The return path shared by every adapter: the operation returns here (eax and edx
// hold its result and are left alone). Made once and kept for the process's life.
std::vector<uint8_t> EpilogueCode() {
    CodeBuffer c;
    c.Bytes({0x8D, 0x65, kControlWordOffset});  // lea esp, [ebp-20]  (whatever the operation popped)
    c.Bytes({0xD9, 0x2C, 0x24});                // fldcw [esp]
    c.Bytes({0x83, 0xC4, 0x04});                // add esp, 4
    c.Bytes({0x5F, 0x5E, 0x5B});                // pop edi; pop esi; pop ebx
    c.Bytes({0x59});                            // pop ecx             (bytes to remove)
    c.Bytes({0xFF, 0x75, 0x04});                // push dword [ebp+4]  (return address ...
    c.Bytes({0x8F, 0x44, 0x0D, 0x04});          // pop dword [ebp+ecx+4] ... above the arguments)
    c.Bytes({0x8D, 0x4C, 0x0D, 0x04});          // lea ecx, [ebp+ecx+4]
    c.Bytes({0x8B, 0x6D, 0x00});                // mov ebp, [ebp]
    c.Bytes({0x89, 0xCC});                      // mov esp, ecx
    c.Bytes({0xC3});                            // ret
    return c.code();
}

void* SharedEpilogue() {
    static void* const epilogue = PlaceCode(EpilogueCode());
    return epilogue;
}

std::vector<uint8_t> AdapterCode(void* object, const void* routine, uint32_t argBytes, uint32_t popBytes,
                                 void* epilogue) {
    CodeBuffer c;
    c.Bytes({0x55});        // push ebp
    c.Bytes({0x89, 0xE5});  // mov ebp, esp
    c.Bytes({0x68});        // push popBytes
    c.Word(popBytes);
    c.Bytes({0x53, 0x56, 0x57});  // push ebx; push esi; push edi
    c.Bytes({0x83, 0xEC, 0x04});  // sub esp, 4
    c.Bytes({0xD9, 0x3C, 0x24});  // fnstcw [esp]
    c.Bytes({0xDB, 0xE3});        // fninit
    // The operation starts on a 16-byte aligned stack, as compiled code prefers.
    c.Bytes({0x83, 0xE4, 0xF0});  // and esp, -16
    c.Bytes({0x81, 0xEC});        // sub esp, padding + argBytes
    c.Word((16 - (argBytes + 4) % 16) % 16 + argBytes);
    c.Bytes({0x8D, 0x75, 0x08});  // lea esi, [ebp+8]
    c.Bytes({0x89, 0xE7});        // mov edi, esp
    c.Bytes({0xB9});              // mov ecx, argBytes / 4
    c.Word(argBytes / 4);
    c.Bytes({0xFC});        // cld
    c.Bytes({0xF3, 0xA5});  // rep movsd
    c.Bytes({0x68});        // push object
    c.Word(uint32_t(uintptr_t(object)));
    c.Bytes({0x68});  // push epilogue (the operation's return address)
    c.Word(uint32_t(uintptr_t(epilogue)));
    c.Bytes({0xB8});  // mov eax, routine
    c.Word(uint32_t(uintptr_t(routine)));
    c.Bytes({0xFF, 0xE0});  // jmp eax
    return c.code();
}

}  // namespace

CallbackAdapter::~CallbackAdapter() {
    Free();
}

CallbackAdapter::CallbackAdapter(CallbackAdapter&& o) noexcept
    : code_(std::exchange(o.code_, nullptr)), size_(std::exchange(o.size_, 0)) {}

CallbackAdapter& CallbackAdapter::operator=(CallbackAdapter&& o) noexcept {
    if (this != &o) {
        Free();
        code_ = std::exchange(o.code_, nullptr);
        size_ = std::exchange(o.size_, 0);
    }
    return *this;
}

void CallbackAdapter::Free() {
    if (code_) VirtualFree(code_, 0, MEM_RELEASE);
    code_ = nullptr;
    size_ = 0;
}

CallbackAdapter MakeCallbackAdapterTo(void* object, const void* routine, int argCount, unsigned options) {
    CallbackAdapter adapter;
    if (!object || !routine) return adapter;
    if (argCount < 0 || argCount > kMaxArgBytes / 4) return adapter;
    if (options & ~unsigned(kAdapterCallerCleans)) return adapter;
    void* epilogue = SharedEpilogue();
    if (!epilogue) return adapter;
    uint32_t argBytes = uint32_t(argCount) * 4;
    uint32_t popBytes = (options & kAdapterCallerCleans) ? 0 : argBytes;
    std::vector<uint8_t> code = AdapterCode(object, routine, argBytes, popBytes, epilogue);
    adapter.code_ = PlaceCode(code);
    if (adapter.code_) adapter.size_ = code.size();
    return adapter;
}

CallbackAdapter MakeCallbackAdapterRaw(void* object, int operation, int argCount, unsigned options) {
    if (!object || operation < 1) return CallbackAdapter();
    void* const* table = *static_cast<void* const* const*>(object);
    if (!table) return CallbackAdapter();
    return MakeCallbackAdapterTo(object, table[operation - 1], argCount, options);
}

}  // namespace sys
