#include "sys/process.h"

namespace sys {

Handle StartProcess(const ProcessStart& start, DWORD* error) {
    STARTUPINFOW si = {sizeof si};
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = start.hidden ? SW_HIDE : SW_SHOWNORMAL;
    FileHandle nul;
    bool inherit = start.hidden && start.output;
    if (inherit) {
        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
        nul.reset(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                              OPEN_EXISTING, 0, nullptr));
        si.dwFlags |= STARTF_USESTDHANDLES;
        si.hStdInput = nul.get();
        si.hStdOutput = start.output;
        si.hStdError = start.output;
    }
    std::wstring line = start.commandLine;
    line.push_back(L'\0');  // CreateProcessW may write to the line
    PROCESS_INFORMATION pi = {};
    DWORD flags = start.hidden ? CREATE_NO_WINDOW : 0;
    if (!CreateProcessW(start.application.c_str(), &line[0], nullptr, nullptr, inherit, flags, nullptr,
                        nullptr, &si, &pi)) {
        if (error) *error = GetLastError();
        return {};
    }
    CloseHandle(pi.hThread);
    if (error) *error = 0;
    return Handle(pi.hProcess);
}

}  // namespace sys
