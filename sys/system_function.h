// Functions newer than Windows XP, found at run time in a library the program has
// loaded anyway; null where the running Windows lacks them.
#pragma once
#include <windows.h>

namespace sys {

template <typename Fn>
Fn SystemFunction(const wchar_t* module, const char* name) {
    HMODULE m = GetModuleHandleW(module);
    return m ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

}  // namespace sys
