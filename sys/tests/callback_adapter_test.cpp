/*
 * Tests MakeCallbackAdapter. It takes an object, an operation number that counts the virtual table
 * from one, an argument count and options. It returns owned executable code whose entry, called as
 * a plain function, calls that virtual member on the object. The tests install the entry as a
 * window procedure and call it with zero, four and six arguments. They also check, through a
 * caller written in assembly, that it keeps ebx, esi, edi and the caller's FPU control word, and
 * that it pops the arguments unless kAdapterCallerCleans is set. Finally they check what it
 * refuses, and that the owner frees the code when it goes.
 */
#include "sys/callback_adapter.h"

#include <windows.h>

#include <cstdint>

#include <gtest/gtest.h>

// Calls entry(args[0..3]) as stdcall with the probe's ebx, esi, edi and FPU control
// word loaded, and writes back what those hold after the call, how far esp is from
// where it was before the arguments were pushed, and the result.
struct CallerProbe {
    uint32_t ebx, esi, edi;  // 0, 4, 8
    uint16_t controlWord;    // 12
    uint16_t unused;
    // 0 when the callee removed exactly the 16 argument bytes; -16 when they are still on the
    // stack.
    int32_t stackMoved;  // 16
    uint32_t result;     // 20
};
extern "C" void CallWithFourArgs(void* entry, CallerProbe* probe, const uint32_t* args);
// The frame keeps the caller's control word at -16(%ebp) and pushes args[3] first, so args[0] lies
// nearest the return address. The registers are loaded last, so nothing clobbers them before the
// call. After the call, stackMoved is esp minus ebp-16, the esp from before the pushes. Then the
// saved control word and registers are restored.
asm(R"(
    .text
    .globl _CallWithFourArgs
_CallWithFourArgs:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    subl $4, %esp
    fnstcw (%esp)
    movl 12(%ebp), %eax
    fldcw 12(%eax)
    movl 16(%ebp), %ecx
    pushl 12(%ecx)
    pushl 8(%ecx)
    pushl 4(%ecx)
    pushl (%ecx)
    movl 0(%eax), %ebx
    movl 4(%eax), %esi
    movl 8(%eax), %edi
    movl 8(%ebp), %eax
    call *%eax
    movl 12(%ebp), %edx
    movl %ebx, 0(%edx)
    movl %esi, 4(%edx)
    movl %edi, 8(%edx)
    fnstcw 12(%edx)
    movl %eax, 20(%edx)
    movl %esp, %ecx
    leal -16(%ebp), %eax
    subl %eax, %ecx
    movl %ecx, 16(%edx)
    fldcw -16(%ebp)
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

namespace {

uint16_t CurrentControlWord() {
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

// Operations 3.. of this class are its virtual members after the destructor.
class Target {
public:
    virtual ~Target() = default;
    virtual LRESULT __stdcall WindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        // Only WM_APP + 7 is recorded; every other message goes on to the procedure the window had
        // before, which is how SetWindowTextW below still works.
        if (msg != WM_APP + 7) return CallWindowProcW(previous, w, msg, wp, lp);
        self = this;
        window = w;
        message = msg;
        wParam = wp;
        lParam = lp;
        return 0x5EED;
    }
    virtual uint32_t __stdcall Four(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        self = this;
        controlWordInside = CurrentControlWord();
        // The arguments become decimal digits, so a swapped or lost argument shows in the result:
        // (9, 8, 7, 6) gives 9876.
        return a * 1000 + b * 100 + c * 10 + d;
    }
    virtual uint32_t __stdcall Six(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f) {
        self = this;
        return ((((a * 10 + b) * 10 + c) * 10 + d) * 10 + e) * 10 + f;
    }
    virtual uint32_t __stdcall None() {
        self = this;
        return 77;
    }

    WNDPROC previous = nullptr;
    Target* self = nullptr;
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint16_t controlWordInside = 0;
};

HWND MakePlainWindow() {
    WNDCLASSW wc = {};
    // DefWindowProcW is the procedure that SetWindowLongPtrW hands back as previous, so forwarded
    // messages get the default handling.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KqAdapterTestWindow";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

TEST(CallbackAdapter, ServesAsAWindowProcedure) {
    Target target;
    sys::CallbackAdapter adapter = sys::MakeCallbackAdapter(&target, 3, 4);
    ASSERT_FALSE(adapter.empty());
    HWND w = MakePlainWindow();
    ASSERT_TRUE(w);
    // SetWindowLongPtrW returns the old procedure, which is kept so that WindowProc can forward
    // the messages it does not handle.
    target.previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(adapter.entry())));
    ASSERT_TRUE(target.previous);

    EXPECT_EQ(SendMessageW(w, WM_APP + 7, 0x1234, (LPARAM)0xABCDEF01), 0x5EED);
    // self shows that the adapter passed this very object as this.
    EXPECT_EQ(target.self, &target);
    EXPECT_EQ(target.window, w);
    EXPECT_EQ(target.message, UINT(WM_APP + 7));
    EXPECT_EQ(target.wParam, WPARAM(0x1234));
    EXPECT_EQ(target.lParam, LPARAM(0xABCDEF01));
    // Other messages reach the previous procedure through the object.
    SetWindowTextW(w, L"abc");
    wchar_t text[8] = {};
    GetWindowTextW(w, text, 8);
    EXPECT_STREQ(text, L"abc");

    DestroyWindow(w);
}

TEST(CallbackAdapter, OperationNumbersCountTheVirtualTableFromOne) {
    Target target;
    using FourFn = uint32_t(__stdcall*)(uint32_t, uint32_t, uint32_t, uint32_t);
    using SixFn = uint32_t(__stdcall*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    using NoneFn = uint32_t(__stdcall*)();

    sys::CallbackAdapter four = sys::MakeCallbackAdapter(&target, 4, 4);
    sys::CallbackAdapter six = sys::MakeCallbackAdapter(&target, 5, 6);
    // With 3 on WindowProc, 4 falls on Four, 5 on Six and 6 on None, which takes no arguments.
    sys::CallbackAdapter none = sys::MakeCallbackAdapter(&target, 6, 0);
    ASSERT_TRUE(four && six && none);
    EXPECT_EQ(four.as<FourFn>()(1, 2, 3, 4), 1234u);
    EXPECT_EQ(six.as<SixFn>()(1, 2, 3, 4, 5, 6), 123456u);
    EXPECT_EQ(none.as<NoneFn>()(), 77u);
    EXPECT_EQ(target.self, &target);
}

TEST(CallbackAdapter, KeepsCallerRegistersAndControlWord) {
    Target target;
    const uint32_t args[4] = {9, 8, 7, 6};
    struct Case {
        unsigned options;
        int32_t stackMoved;  // stdcall removes the 16 argument bytes; cdecl leaves them
    } cases[] = {{sys::kAdapterNoOptions, 0}, {sys::kAdapterCallerCleans, -16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        sys::CallbackAdapter adapter = sys::MakeCallbackAdapter(&target, 4, 4, c.options);
        ASSERT_FALSE(adapter.empty());
        // stackMoved starts at 99, so a probe that never wrote it cannot pass as 0; the caller's
        // control word is 0x0E7F.
        CallerProbe probe = {0x1B1B1B1B, 0x5151A5A5, 0xD1D1E0E0, 0x0E7F, 0, 99, 0};
        target.controlWordInside = 0;
        CallWithFourArgs(adapter.entry(), &probe, args);
        EXPECT_EQ(probe.result, 9876u);
        EXPECT_EQ(probe.ebx, 0x1B1B1B1Bu);
        EXPECT_EQ(probe.esi, 0x5151A5A5u);
        EXPECT_EQ(probe.edi, 0xD1D1E0E0u);
        EXPECT_EQ(probe.controlWord, 0x0E7F);
        EXPECT_EQ(probe.stackMoved, c.stackMoved);
        // Inside the call the control word is 0x037F whatever the caller had, while
        // probe.controlWord shows the caller's own came back.
        EXPECT_EQ(target.controlWordInside, 0x037F);
    }
}

TEST(CallbackAdapter, RefusesBadOperationsAndArgumentCounts) {
    Target target;
    struct Case {
        int operation, argCount;
        unsigned options;
    } refused[] = {{0, 4, 0}, {-1, 4, 0}, {3, -1, 0}, {3, 129, 0}, {3, 4, 2}};
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::Message() << c.operation << "/" << c.argCount << "/" << c.options);
        EXPECT_TRUE(sys::MakeCallbackAdapter(&target, c.operation, c.argCount, c.options).empty());
    }
    EXPECT_FALSE(sys::MakeCallbackAdapter(&target, 3, 128).empty());  // 512 argument bytes is the most

    // A table entry of 0 (no operation there) is refused.
    void* table[4] = {};
    // An object whose first word points to a four-entry table of nulls, so entry 3 has no
    // operation.
    struct {
        void** table;
    } fake = {table};
    EXPECT_TRUE(sys::MakeCallbackAdapterRaw(&fake, 3, 4).empty());
    EXPECT_TRUE(sys::MakeCallbackAdapterRaw(nullptr, 3, 4).empty());
}

TEST(CallbackAdapter, OwnerReleasesTheCodeOnce) {
    Target target;
    void* entry = nullptr;
    {
        sys::CallbackAdapter first = sys::MakeCallbackAdapter(&target, 6, 0);
        entry = first.entry();
        sys::CallbackAdapter second = std::move(first);
        // Moving leaves the source empty, so only second owns the code.
        EXPECT_TRUE(first.empty());
        ASSERT_EQ(second.entry(), entry);
        EXPECT_EQ(second.as<uint32_t(__stdcall*)()>()(), 77u);
        MEMORY_BASIC_INFORMATION info = {};
        VirtualQuery(entry, &info, sizeof info);
        EXPECT_EQ(info.State, DWORD(MEM_COMMIT));
        // The entry lies in committed memory that can be executed.
        EXPECT_TRUE(info.Protect & (PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE));
    }
    MEMORY_BASIC_INFORMATION info = {};
    VirtualQuery(entry, &info, sizeof info);
    // Once both owners are gone the pages are free: second released them, and first, being empty,
    // held nothing to release.
    EXPECT_EQ(info.State, DWORD(MEM_FREE));
}

}  // namespace
