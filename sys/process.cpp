#include "sys/process.h"

#include <vector>

#include "sys/system_function.h"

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

using InitializeAttributeList = BOOL(WINAPI*)(LPPROC_THREAD_ATTRIBUTE_LIST, DWORD, DWORD, PSIZE_T);
using UpdateAttribute = BOOL(WINAPI*)(LPPROC_THREAD_ATTRIBUTE_LIST, DWORD, DWORD_PTR, PVOID, SIZE_T, PVOID,
                                      PSIZE_T);
using DeleteAttributeList = VOID(WINAPI*)(LPPROC_THREAD_ATTRIBUTE_LIST);

const DWORD_PTR kHandleListAttribute = 2 | 0x00020000;  // PROC_THREAD_ATTRIBUTE_HANDLE_LIST, Vista
const DWORD_PTR kJobListAttribute = 13 | 0x00020000;    // PROC_THREAD_ATTRIBUTE_JOB_LIST, Windows 10

struct StartupInfoWithAttributes {  // STARTUPINFOEXW
    STARTUPINFOW startup;
    LPPROC_THREAD_ATTRIBUTE_LIST attributes;
};

// What the child is created with, as far as the running Windows can: only the handles
// it is meant to have are inherited (from Vista), and it is created already inside the
// job, so there is no moment at which this program could end and leave it untied
// (from Windows 10). Empty before Vista.
class ChildAttributes {
public:
    ChildAttributes(const std::vector<HANDLE>& inherited, HANDLE job) : inherited_(inherited), job_(job) {
        auto initialize =
            SystemFunction<InitializeAttributeList>(L"kernel32.dll", "InitializeProcThreadAttributeList");
        update_ = SystemFunction<UpdateAttribute>(L"kernel32.dll", "UpdateProcThreadAttribute");
        release_ = SystemFunction<DeleteAttributeList>(L"kernel32.dll", "DeleteProcThreadAttributeList");
        if (!initialize || !update_ || !release_) return;
        SIZE_T size = 0;
        initialize(nullptr, 2, 0, &size);
        storage_.resize(size);
        auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (storage_.empty() || !initialize(list, 2, 0, &size)) return;
        list_ = list;
        handles_ = !inherited_.empty() &&
                   Add(kHandleListAttribute, inherited_.data(), inherited_.size() * sizeof(HANDLE));
        inJob_ = job_ && Add(kJobListAttribute, &job_, sizeof job_);
    }
    ~ChildAttributes() {
        if (list_) release_(list_);
    }
    ChildAttributes(const ChildAttributes&) = delete;
    ChildAttributes& operator=(const ChildAttributes&) = delete;

    // Null when the child gets none of them.
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return handles_ || inJob_ ? list_ : nullptr; }
    bool CreatesInJob() const { return inJob_; }

private:
    bool Add(DWORD_PTR attribute, void* value, SIZE_T size) {
        return update_(list_, 0, attribute, value, size, nullptr, nullptr) != FALSE;
    }

    std::vector<HANDLE> inherited_;  // the list points at them
    HANDLE job_;
    UpdateAttribute update_ = nullptr;
    DeleteAttributeList release_ = nullptr;
    std::vector<char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    bool handles_ = false;
    bool inJob_ = false;
};

}  // namespace

namespace {

// This program's error mode with more flags for as long as it lives, then as it was.
class ErrorModeForChild {
public:
    explicit ErrorModeForChild(UINT added) : added_(added) {
        if (!added_) return;
        previous_ = SetErrorMode(0);
        SetErrorMode(previous_ | added_);
    }
    ~ErrorModeForChild() {
        if (added_) SetErrorMode(previous_);
    }
    ErrorModeForChild(const ErrorModeForChild&) = delete;
    ErrorModeForChild& operator=(const ErrorModeForChild&) = delete;

private:
    UINT added_;
    UINT previous_ = 0;
};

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
    std::vector<HANDLE> inherited;
    if (inherit) inherited = {nul.get(), start.output};
    std::wstring line = start.commandLine;
    line.push_back(L'\0');  // CreateProcessW may write to the line
    PROCESS_INFORMATION pi = {};
    DWORD flags = start.hidden ? CREATE_NO_WINDOW : 0;
    void* environment = nullptr;
    if (!start.environment.empty()) {
        flags |= CREATE_UNICODE_ENVIRONMENT;
        environment = const_cast<wchar_t*>(start.environment.c_str());  // its zero ends the block
    }
    // createdInJob: the child is to be created inside that job; false when the
    // system cannot.
    auto create = [&](HANDLE createdInJob, DWORD more) {
        ChildAttributes attributes(inherited, createdInJob);
        if (createdInJob && !attributes.CreatesInJob()) return FALSE;
        StartupInfoWithAttributes extended = {si, attributes.get()};
        extended.startup.cb = sizeof extended;
        STARTUPINFOW* startup = &si;
        if (attributes.get()) {
            more |= EXTENDED_STARTUPINFO_PRESENT;
            startup = &extended.startup;
        }
        return CreateProcessW(start.application.c_str(), &line[0], nullptr, nullptr, inherit, flags | more,
                              environment, nullptr, startup, &pi);
    };
    HANDLE job = start.endsWithProgram ? ChildrenJob() : nullptr;
    // The child takes this program's error mode at its start: with these, a crash ends
    // it at once instead of leaving it held by the system's crash dialog.
    ErrorModeForChild errorMode(start.endsOnCrash ? SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX : 0);
    // Started held, so it runs no instruction outside the job. Before Windows 10 it is
    // put into the job once created; a program that itself runs in a job then needs
    // the child to break away from it (before Windows 8 a process is in one job only),
    // and where that job forbids it, the child starts in it instead.
    BOOL started = job ? create(job, CREATE_SUSPENDED) ||
                             create(nullptr, CREATE_SUSPENDED | CREATE_BREAKAWAY_FROM_JOB) ||
                             create(nullptr, CREATE_SUSPENDED)
                       : create(nullptr, 0);
    if (!started) {
        if (error) *error = GetLastError();
        return {};
    }
    if (job) {
        BOOL inJob = FALSE;
        // Refused in a nested job before Windows 8: the child then runs untied.
        if (!IsProcessInJob(pi.hProcess, job, &inJob) || !inJob) AssignProcessToJobObject(job, pi.hProcess);
        ResumeThread(pi.hThread);
    }
    CloseHandle(pi.hThread);
    if (error) *error = 0;
    return Handle(pi.hProcess);
}

std::wstring ProgramEnvironment() {
    wchar_t* block = GetEnvironmentStringsW();
    if (!block) return {};
    const wchar_t* end = block;
    while (*end) end += wcslen(end) + 1;
    std::wstring entries(block, size_t(end - block));
    FreeEnvironmentStringsW(block);
    return entries;
}

}  // namespace sys
