// Window procedures and thread functions run the program's work for Windows; an
// exception (memory running out on a hostile catalog, say) must not cross back into
// Windows' own code. Guarded runs the work and, should it throw, says the work could
// not be done and answers fallback.
#pragma once
#include <windows.h>

namespace form {

// "内存不足,操作未完成。" in a message box.
void SayNotDone();

template <typename Work>
LRESULT Guarded(LRESULT fallback, Work&& work) noexcept {
    try {
        return work();
    } catch (...) {
        SayNotDone();
        return fallback;
    }
}

}  // namespace form
