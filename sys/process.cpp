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

const DWORD_PTR kJobListAttribute = 13 | 0x00020000;  // PROC_THREAD_ATTRIBUTE_JOB_LIST, Windows 10

struct StartupInfoWithAttributes {  // STARTUPINFOEXW
    STARTUPINFOW startup;
    LPPROC_THREAD_ATTRIBUTE_LIST attributes;
};

// The attribute that creates a child already inside the job, so there is no moment
// at which this program could end and leave it untied. Empty where the system
// cannot (before Windows 10).
class JobAttribute {
public:
    explicit JobAttribute(HANDLE job) : job_(job) {
        auto initialize =
            SystemFunction<InitializeAttributeList>(L"kernel32.dll", "InitializeProcThreadAttributeList");
        auto update = SystemFunction<UpdateAttribute>(L"kernel32.dll", "UpdateProcThreadAttribute");
        release_ = SystemFunction<DeleteAttributeList>(L"kernel32.dll", "DeleteProcThreadAttributeList");
        if (!initialize || !update || !release_) return;
        SIZE_T size = 0;
        initialize(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (storage_.empty() || !initialize(list, 1, 0, &size)) return;
        if (update(list, 0, kJobListAttribute, &job_, sizeof job_, nullptr, nullptr))
            list_ = list;
        else
            release_(list);
    }
    ~JobAttribute() {
        if (list_) release_(list_);
    }
    JobAttribute(const JobAttribute&) = delete;
    JobAttribute& operator=(const JobAttribute&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
    HANDLE job_;  // the list points at it
    DeleteAttributeList release_ = nullptr;
    std::vector<char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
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
    std::wstring line = start.commandLine;
    line.push_back(L'\0');  // CreateProcessW may write to the line
    PROCESS_INFORMATION pi = {};
    DWORD flags = start.hidden ? CREATE_NO_WINDOW : 0;
    HANDLE job = start.endsWithProgram ? ChildrenJob() : nullptr;
    auto create = [&](DWORD more, STARTUPINFOW* startup) {
        return CreateProcessW(start.application.c_str(), &line[0], nullptr, nullptr, inherit, flags | more,
                              nullptr, nullptr, startup, &pi);
    };
    BOOL started = FALSE;
    if (!job) {
        started = create(0, &si);
    } else {
        // Started held, so it runs no instruction outside the job. Before Windows 10 it
        // is put into the job once created; a program that itself runs in a job then
        // needs the child to break away from it (before Windows 8 a process is in one
        // job only), and where that job forbids it, the child starts in it instead.
        JobAttribute jobAttribute(job);
        StartupInfoWithAttributes extended = {si, jobAttribute.get()};
        extended.startup.cb = sizeof extended;
        started = (jobAttribute.get() &&
                   create(CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, &extended.startup)) ||
                  create(CREATE_SUSPENDED | CREATE_BREAKAWAY_FROM_JOB, &si) || create(CREATE_SUSPENDED, &si);
    }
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

}  // namespace sys
