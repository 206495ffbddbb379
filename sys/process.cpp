#include "sys/process.h"

namespace sys {

namespace {

// Children that must not outlive the program run in this job: when the program ends
// for any reason, the system closes the job's handle and ends them. Null when the
// system refuses a job.
HANDLE ChildrenJob() {
    static HANDLE job = [] {
        HANDLE j = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (j && !SetInformationJobObject(j, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(j);
            j = nullptr;
        }
        return j;
    }();
    return job;
}

}  // namespace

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
    HANDLE job = start.endsWithProgram ? ChildrenJob() : nullptr;
    // Started held, so it runs no instruction outside the job. A program that itself
    // runs in a job needs the child to break away from it (before Windows 8 a process
    // is in one job only); where that job forbids it, the child starts in it instead.
    BOOL started = FALSE;
    if (job)
        started =
            CreateProcessW(start.application.c_str(), &line[0], nullptr, nullptr, inherit,
                           flags | CREATE_SUSPENDED | CREATE_BREAKAWAY_FROM_JOB, nullptr, nullptr, &si, &pi);
    if (!started && job)
        started = CreateProcessW(start.application.c_str(), &line[0], nullptr, nullptr, inherit,
                                 flags | CREATE_SUSPENDED, nullptr, nullptr, &si, &pi);
    if (!started && !job)
        started = CreateProcessW(start.application.c_str(), &line[0], nullptr, nullptr, inherit, flags,
                                 nullptr, nullptr, &si, &pi);
    if (!started) {
        if (error) *error = GetLastError();
        return {};
    }
    if (job) {
        AssignProcessToJobObject(job, pi.hProcess);  // refused in a nested job before Windows 8: runs untied
        ResumeThread(pi.hThread);
    }
    CloseHandle(pi.hThread);
    if (error) *error = 0;
    return Handle(pi.hProcess);
}

}  // namespace sys
