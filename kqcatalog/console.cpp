#include "kqcatalog/console.h"

#include <windows.h>

namespace tool {

namespace {

void Write(DWORD which, const std::wstring& line) {
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    std::wstring text = line + L"\r\n";
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, text.data(), DWORD(text.size()), &written, nullptr);
        return;
    }
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &bytes[0], n, nullptr, nullptr);
    WriteFile(handle, bytes.data(), DWORD(bytes.size()), &written, nullptr);
}

}  // namespace

void Out(const std::wstring& line) {
    Write(STD_OUTPUT_HANDLE, line);
}

void Err(const std::wstring& line) {
    Write(STD_ERROR_HANDLE, line);
}

int Unusable(const wchar_t* help, const std::wstring& why) {
    if (!why.empty()) Err(why);
    Err(help);
    return kUsage;
}

int UnknownArgument(const wchar_t* help, const std::wstring& argument) {
    return Unusable(help, argument.rfind(L"--", 0) == 0 ? L"未知的选项或缺少它的值: " + argument
                                                        : L"多余的参数: " + argument);
}

}  // namespace tool
