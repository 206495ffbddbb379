// One text read and one value write over the registry that reach the same values
// from this 32-bit program on 32-bit and 64-bit Windows: on 64-bit Windows they use
// the 64-bit view, with file-system redirection and registry reflection off around
// the access.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace sys {

// Root keys by number, as callers name them. Any other number is a programming error
// and stops the program.
enum RegistryRoot : int {
    kClassesRoot = 1,
    kCurrentConfig = 2,
    kCurrentUser = 3,
    kLocalMachine = 4,
    kUsers = 5,
};

// path is the key path and the value name joined by "\"; a path ending in "\" or
// without any "\" names the key's default value. String values come back as their
// GBK bytes; empty when the key or value is missing or unreadable.
std::string ReadRegistryBytes(int root, std::wstring_view path);

// The value as text, up to its first zero; empty when missing or unreadable.
std::wstring ReadRegistryText(int root, std::wstring_view path);

// Creates the key when missing and sets the value. Without typeGiven the type is
// REG_SZ. For string types data are GBK bytes; unless raw, one zero byte is appended.
bool WriteRegistryValue(int root, std::wstring_view keyPath, std::wstring_view valueName,
                        std::string_view data, DWORD type, bool typeGiven, bool raw);

// REG_SZ without a terminating zero, the same data WriteRegistryValue stores for the
// text's GBK bytes with raw set, but letters that GBK lacks survive.
bool WriteRegistryText(int root, std::wstring_view keyPath, std::wstring_view valueName,
                       std::wstring_view text);

// The processor architecture of the machine is x64 or Itanium.
bool IsNative64();

// File-system redirection of the calling thread, through the kernel32 functions
// looked up at run time; false when they are missing or fail.
bool DisableFsRedirection(void** previous);
bool RevertFsRedirection(void* previous);

// Registry reflection of one key, looked up at run time; false when the system has
// none (which callers ignore).
bool DisableReflection(HKEY key);
bool EnableReflection(HKEY key);

}  // namespace sys
