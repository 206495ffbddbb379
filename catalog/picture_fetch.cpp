#include "catalog/picture_fetch.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "catalog/http_get.h"
#include "sys/file_bytes.h"
#include "sys/lock.h"

namespace catalog {

namespace {

// The pictures of one list: abandoned together when another list takes over.
struct Batch {
    LoaderView* view = nullptr;
    HttpAbort abort;
};

struct Job {
    WantedPicture picture;
    std::shared_ptr<Batch> batch;
};

// Shared by the window's thread and the fetching threads: under the lock.
struct Pool {
    sys::CriticalSection lock;
    std::deque<Job> waiting;
    std::shared_ptr<Batch> current;
    int threads = 0;  // fetching threads running
    int busy = 0;     // jobs taken and not yet done
    // Title and address of each picture asked for since the catalog was loaded.
    std::set<std::pair<std::wstring, std::wstring>> checked;
    // The sessions of the threads that ended, for the next to take: each keeps its
    // connections alive. Never closed: an abandoned fetch may still be using one.
    std::vector<HttpSession*> idleSessions;
};

// Never freed: a fetching thread may still be ending as the program ends.
Pool& Shared() {
    static Pool* pool = new Pool();
    return *pool;
}

std::string Ascii(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        if (c < 0x20 || c >= 0x7f) return {};  // no value of ours: keep nothing
        out += char(c);
    }
    return out;
}

HttpValidators ReadValidators(const std::wstring& file) {
    std::string text = sys::ReadFileBytes(PictureValidatorsPath(file), 4096);
    size_t line = text.find('\n');
    if (line == std::string::npos) return {};
    size_t end = text.find('\n', line + 1);
    if (end == std::string::npos) return {};
    std::string etag = text.substr(0, line), modified = text.substr(line + 1, end - line - 1);
    return {std::wstring(etag.begin(), etag.end()), std::wstring(modified.begin(), modified.end())};
}

// Keeps the picture and what the server said of it; without validators the next
// visit asks for the whole picture again.
void KeepPicture(const std::wstring& file, const std::string& bytes, const HttpValidators& said) {
    if (!sys::WriteFileBytes(file, bytes)) return;  // the old picture stays, with its own validators
    std::wstring validators = PictureValidatorsPath(file);
    std::string etag = Ascii(said.etag), modified = Ascii(said.lastModified);
    // Validators that are not the new picture's would vouch for the old one.
    if ((etag.empty() && modified.empty()) || !sys::WriteFileBytes(validators, etag + "\n" + modified + "\n"))
        DeleteFileW(validators.c_str());
}

struct Fetched {
    bool answered = false;   // the server sent the picture or said the kept one is current
    sys::SharedBytes shown;  // a picture other than the one the row shows
};

// Fetches one picture (its fetching thread). A failure leaves the row as it is: the
// kept picture, or the default one.
Fetched FetchPicture(const WantedPicture& wanted, HttpAbort& abort, const HttpSession& session) {
    std::string kept =
        wanted.file.empty() ? std::string() : sys::ReadFileBytes(wanted.file, kMaxPictureBytes);
    HttpValidators validators = kept.empty() ? HttpValidators() : ReadValidators(wanted.file);
    FetchResult fetched = HttpFetchIfChanged(wanted.url, validators, &abort, kMaxPictureBytes, &session);
    if (fetched.status == 304 && !kept.empty()) return {true, nullptr};
    if (fetched.body.empty()) return {};
    if (!wanted.file.empty()) KeepPicture(wanted.file, fetched.body, fetched.validators);
    if (fetched.body == kept) return {true, nullptr};
    return {true, std::make_shared<const std::string>(std::move(fetched.body))};
}

DWORD WINAPI FetchingThread(void*);

// Starts one more fetching thread while there are pictures waiting for one (under the
// lock). Each thread starts the next, so a long list costs its window one start.
void StartAnotherThread(Pool& pool) {
    if (pool.threads >= kConnectionsPerServer || pool.threads >= (int)pool.waiting.size()) return;
    HANDLE thread = CreateThread(nullptr, 0, FetchingThread, nullptr, 0, nullptr);
    if (!thread) return;
    CloseHandle(thread);
    ++pool.threads;
}

DWORD WINAPI FetchingThread(void*) {
    Pool& pool = Shared();
    HttpSession* session = nullptr;
    {
        sys::Lock hold(pool.lock);
        StartAnotherThread(pool);
        if (!pool.idleSessions.empty()) {
            session = pool.idleSessions.back();
            pool.idleSessions.pop_back();
        }
    }
    if (!session) session = new HttpSession();
    for (;;) {
        Job job;
        {
            sys::Lock hold(pool.lock);
            if (pool.waiting.empty()) {
                --pool.threads;
                pool.idleSessions.push_back(session);
                return 0;
            }
            job = std::move(pool.waiting.front());
            pool.waiting.pop_front();
            ++pool.busy;
        }
        Fetched fetched = FetchPicture(job.picture, job.batch->abort, *session);
        Batch& batch = *job.batch;
        if (fetched.shown && !batch.abort.Aborted()) {
            batch.view->RunOnUiThread([&] {
                // Abandoned meanwhile: the list it was for is gone.
                if (!batch.abort.Aborted() && batch.view->WindowOpen())
                    batch.view->ShowItemPicture(job.picture.title, fetched.shown);
            });
        }
        sys::Lock hold(pool.lock);
        --pool.busy;
        // Not had: asked for again when its row is listed again.
        if (!fetched.answered) pool.checked.erase({job.picture.title, job.picture.url});
    }
}

}  // namespace

void FetchItemPictures(LoaderView& view, const std::vector<WantedPicture>& wanted) {
    AbandonItemPictures();
    Pool& pool = Shared();
    sys::Lock hold(pool.lock);
    auto batch = std::make_shared<Batch>();
    batch->view = &view;
    pool.current = batch;
    for (const WantedPicture& picture : wanted) {
        if (!pool.checked.insert({picture.title, picture.url}).second) continue;
        pool.waiting.push_back({picture, batch});
    }
    StartAnotherThread(pool);
}

void AbandonItemPictures() {
    Pool& pool = Shared();
    sys::Lock hold(pool.lock);
    if (pool.current) pool.current->abort.Abort();
    pool.current.reset();
    // Not fetched: asked for again when their list is shown again.
    for (const Job& job : pool.waiting) pool.checked.erase({job.picture.title, job.picture.url});
    pool.waiting.clear();
}

void HurryItemPicture(const std::wstring& title) {
    Pool& pool = Shared();
    sys::Lock hold(pool.lock);
    auto it = std::find_if(pool.waiting.begin(), pool.waiting.end(),
                           [&](const Job& job) { return job.picture.title == title; });
    if (it == pool.waiting.end() || it == pool.waiting.begin()) return;
    Job job = std::move(*it);
    pool.waiting.erase(it);
    pool.waiting.push_front(std::move(job));
}

void ForgetCheckedPictures() {
    Pool& pool = Shared();
    sys::Lock hold(pool.lock);
    pool.checked.clear();
}

bool WaitForPicturesIdle(int timeoutMs) {
    Pool& pool = Shared();
    DWORD end = GetTickCount() + (DWORD)timeoutMs;
    for (;;) {
        {
            sys::Lock hold(pool.lock);
            if (pool.waiting.empty() && pool.busy == 0) return true;
        }
        int left = (int)(end - GetTickCount());
        if (left <= 0) return false;
        // What the fetches hand to this thread is sent, not posted: handle just that.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 10 ? left : 10, QS_SENDMESSAGE);
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

std::wstring PictureValidatorsPath(const std::wstring& pictureFile) {
    return pictureFile + L".validators";
}

}  // namespace catalog
