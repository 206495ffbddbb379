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

std::optional<int> ReadOptions(const std::vector<std::wstring>& args, std::initializer_list<Option> options,
                               const wchar_t* help, std::wstring& operand) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == L"--help") {
            Out(help);
            return kDone;
        }
        const Option* option = nullptr;
        for (const Option& o : options)
            if (args[i] == o.name) option = &o;
        if (option && option->flag) {
            *option->flag = true;
        } else if (option && option->value && i + 1 < args.size()) {
            *option->value = args[++i];
        } else if (!option && operand.empty() && args[i].rfind(L"--", 0) != 0) {
            operand = args[i];
        } else {
            return UnknownArgument(help, args[i]);
        }
    }
    return std::nullopt;
}

}  // namespace tool
