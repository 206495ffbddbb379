#include "catalog/catalog_loader.h"

#include <windows.h>

#include <vector>

#include "catalog/catalog_key.h"
#include "catalog/catalog_rules.h"
#include "catalog/catalog_serial.h"
#include "catalog/catalog_signature.h"
#include "catalog/http_get.h"
#include "catalog/ini_reader.h"
#include "catalog/installed_look.h"
#include "catalog/item_list.h"
#include "catalog/picture_fetch.h"
#include "res/resource_ids.h"
#include "sys/file_bytes.h"
#include "sys/file_names.h"
#include "sys/lock.h"
#include "sys/program_files.h"
#include "sys/registry.h"
#include "sys/text.h"
#include "sys/win_handle.h"

namespace catalog {

namespace {

volatile LONG running = 0;
volatile LONG reloadPending = 0;
volatile LONG stopping = 0;
volatile LONG uiStepRunning = 0;  // the window's thread is inside one of the loader's steps

HttpAbort* currentAbort = new HttpAbort();

// Abort objects are never freed: a loader still unwinding at exit may hold one.
HttpAbort& Abort() {
    return *currentAbort;
}

// Set up by the window's thread, read by the loader's: under the lock.
sys::CriticalSection& SetupLock() {
    static sys::CriticalSection* lock = new sys::CriticalSection();
    return *lock;
}
LoaderSetup& Setup() {
    static LoaderSetup* setup = new LoaderSetup();
    return *setup;
}
LoaderSetup CurrentSetup() {
    sys::Lock lock(SetupLock());
    return Setup();
}

sys::Handle& LoaderThreadHandle() {
    static sys::Handle* thread = new sys::Handle();
    return *thread;
}

// Runs a step that touches the window on its thread, unless the loader has been
// told to stop.
void Ui(LoaderView& view, const std::function<void()>& step) {
    view.RunOnUiThread([&] {
        if (stopping) return;
        struct Running {
            Running() { InterlockedExchange(&uiStepRunning, 1); }
            ~Running() { InterlockedExchange(&uiStepRunning, 0); }
        } running;
        step();
    });
}

// One attempt; a cancel or a wrong password ends the program, which the view does.
// False when the password was not given.
bool AskStartupPassword(LoaderView& view, const std::wstring& stored) {
    std::wstring entered;
    bool given = view.AskStartupPassword(entered);
    if (given && CheckStartupPassword(stored, entered)) return true;
    if (given) view.RefuseStartupPassword();
    view.EndProgram();
    return false;
}

std::wstring ChooseCatalogAddress(const LoaderSetup& setup) {
    std::wstring address = setup.catalogAddress;
    if (setup.branded && sys::Trim(address).empty()) {
        std::wstring local = sys::JoinPath(sys::ProgramDirectory(), L"Soft.html");
        if (sys::FileExists(local)) address = local;
    }
    if (sys::Trim(address).empty()) address = kDefaultCatalogAddress;
    return address;
}

// A catalog or its signature, from the disk when the catalog's address names a file.
FetchResult FetchCatalogBytes(const std::wstring& address, bool local, size_t bound) {
    if (!local) return HttpFetch(address, &Abort(), bound);
    FetchResult read;
    read.body = sys::ReadFileBytes(address, bound);
    return read;
}

// The catalog the window reads, replaced whole by each load; jobs on the window's
// thread read it while a retry's load may be replacing it.
sys::CriticalSection& CatalogLock() {
    static sys::CriticalSection* lock = new sys::CriticalSection();
    return *lock;
}
LoadedCatalog& Held() {
    static LoadedCatalog* held = new LoadedCatalog{std::make_shared<const IniDoc>(), false};
    return *held;
}
void Keep(const LoadedCatalog& catalog) {
    sys::Lock lock(CatalogLock());
    Held() = catalog;
}

// The highest serial this user has taken under each key, by the key's fingerprint.
const wchar_t kSerialRecords[] = L"Software\\ZovVuo\\CatalogSerial";

// Why a signed catalog is refused for its serial; raises the record when it may load.
std::wstring FreshnessProblem(const std::wstring& key, const IniDoc& doc) {
    std::string ascii;
    for (wchar_t c : key) ascii += c < 0x80 ? char(c) : '?';
    std::string fingerprint = CatalogKeyFingerprint(ascii);
    std::wstring name(fingerprint.begin(), fingerprint.end());
    SerialCheck check =
        CheckSerial(ReadValueIn(doc, L"Config", L"Serial"),
                    sys::ReadRegistryText(sys::kCurrentUser, std::wstring(kSerialRecords) + L"\\" + name));
    if (check.record)
        sys::WriteRegistryText(sys::kCurrentUser, kSerialRecords, name, std::to_wstring(check.serial));
    return check.refusal;
}

// Signatures are as long as the key; no key anyone uses comes near this.
const size_t kMaxSignatureBytes = 64 * 1024;

// No exception (memory running out on a hostile catalog) leaves the thread: the
// load ends in the failed state instead.
void LoadCatalogGuarded() {
    try {
        LoadCatalog();
    } catch (...) {
        LoaderSetup setup = CurrentSetup();
        LoaderView& view = *setup.view;
        Ui(view, [&] { view.ShowPanel(ServiceStateNotice(L"")); });
    }
}

DWORD WINAPI LoaderThread(void*) {
    for (;;) {
        InterlockedExchange(&reloadPending, 0);
        LoadCatalogGuarded();
        if (reloadPending && !stopping) continue;  // asked for again meanwhile: still running
        InterlockedExchange(&running, 0);
        // A reload asked for just now found this loader running: take it on.
        if (!reloadPending || stopping) break;
        if (InterlockedCompareExchange(&running, 1, 0) != 0) break;  // another start took over
    }
    return 0;
}

}  // namespace

LoadedCatalog CurrentCatalog() {
    sys::Lock lock(CatalogLock());
    return Held();
}

PanelNotice ServiceStateNotice(const std::wstring& state) {
    if (state == L"0") return {IDR_NOTICE, L"服务器正在维护中", false};
    if (state == L"2") return {IDR_WITHDRAWN, L"当前内容已下架,内容正在来的路上", false};
    return {IDR_NOTICE, L"获取系统列表失败,请检查网络或关闭安全软件、防火墙", true};
}

PanelNotice EmptyListNotice() {
    return {IDR_NOTICE, L"当前列表没有内容", false};
}

PanelNotice UnverifiedNotice(const std::wstring& reason) {
    return {IDR_NOTICE, L"目录未通过验证", true, reason};
}

PanelNotice NothingFoundNotice() {
    return {IDR_NOTICE, L"没有找到相关软件", false};
}

std::wstring RefreshingText() {
    return L"正在刷新列表...";
}

std::wstring RefreshRefusedText(const std::wstring& reason) {
    return L"列表未能刷新，仍显示之前的列表\r\n" + reason;
}

// Fills the emptied tree with the catalog's categories, keeping the one chosen before,
// and lists the chosen one.
void ListCatalog(LoaderView& view, const std::shared_ptr<const IniDoc>& doc) {
    LookAgainAtInstalled();  // the rows show what is installed now
    std::vector<std::wstring> categories = IniSnapshot(doc).SectionValues(L"Type");
    std::wstring first, search;
    Ui(view, [&] {
        first = view.FillCategoryTree(categories);
        search = view.ListedSearch();
    });
    if (stopping) return;
    if (!search.empty())
        PopulateSearchResults(view, search);
    else
        PopulateItemList(view, first);
}

void LoadCatalog() {
    LoaderSetup setup = CurrentSetup();
    LoaderView& view = *setup.view;
    // A catalog in service stays on view while another is fetched, and stays when that
    // one fails or is refused; only a window without one shows the panel.
    LoadedCatalog before = CurrentCatalog();
    bool refreshing = ReadValueIn(*before.doc, L"Config", L"state") == L"1";
    Ui(view, [&] {
        if (refreshing)
            view.ShowRefreshNotice(RefreshingText());
        else
            view.ShowLoadingPanel();
    });

    if (setup.settleDownloadDirectory) setup.settleDownloadDirectory();

    std::wstring address = ChooseCatalogAddress(setup);
    {
        sys::Lock lock(SetupLock());
        Setup().catalogAddress = address;  // the next load reads the same catalog
    }
    if (!refreshing) Ui(view, [&] { view.ClearCategoryTree(); });

    bool local = sys::FileExists(address);
    FetchResult fetched = FetchCatalogBytes(address, local, kMaxBodyBytes);
    bool keyed = !setup.catalogKey.empty();
    std::wstring refusal;
    if (keyed && !fetched.body.empty()) {
        std::string signature = FetchCatalogBytes(address + L".sig", local, kMaxSignatureBytes).body;
        refusal = CatalogSignatureProblem(setup.catalogKey, fetched.body, signature);
    }
    auto doc =
        std::make_shared<const IniDoc>(ParseIni(refusal.empty() ? std::move(fetched.body) : std::string()));
    if (keyed && refusal.empty() && !doc->bytes.empty()) refusal = FreshnessProblem(setup.catalogKey, *doc);
    if (!refusal.empty()) doc = std::make_shared<const IniDoc>();  // an unverified catalog is no catalog
    if (stopping) return;
    std::wstring state = ReadValueIn(*doc, L"Config", L"state");
    PanelNotice notice = !refusal.empty() ? UnverifiedNotice(refusal) : ServiceStateNotice(state);
    if (notice.retry && refusal.empty())
        notice.reason = FetchFailureText(fetched.failure, fetched.status, fetched.error);
    if (state != L"1" && notice.retry && refreshing) {
        bool relist = false;
        Ui(view, [&] {
            view.ShowRefreshNotice(
                RefreshRefusedText(refusal.empty() ? notice.reason : notice.text + L"，" + refusal));
            relist = ListedMode() != view.ListMode();  // the mode switched: its list is still to fill
            if (relist) view.ClearCategoryTree();
        });
        if (relist) ListCatalog(view, before.doc);
        return;
    }
    Keep({doc, keyed});
    ForgetCheckedPictures();  // a new catalog: pictures are asked after again
    if (refreshing) {
        Ui(view, [&] {
            view.ShowRefreshNotice(L"");
            view.ClearCategoryTree();
            if (state != L"1") view.ShowLoadingPanel();  // where the state's own panel shows
        });
    }
    if (state != L"1") {
        Ui(view, [&] { view.ShowPanel(notice); });
        return;
    }
    std::wstring password = ReadValueIn(*doc, L"Config", L"PASS");
    bool admitted = true;
    if (!sys::Trim(password).empty()) Ui(view, [&] { admitted = AskStartupPassword(view, password); });
    if (admitted) ListCatalog(view, doc);
}

void SetUpLoader(const LoaderSetup& setup) {
    {
        sys::Lock lock(SetupLock());
        Setup() = setup;
    }
    if (running) return;
    Keep({std::make_shared<const IniDoc>(), false});  // a new window has no catalog yet
    currentAbort = new HttpAbort();
    InterlockedExchange(&stopping, 0);
}

void StartLoader(LoadRequest request) {
    if (stopping) return;
    if (request == LoadRequest::Reload) InterlockedExchange(&reloadPending, 1);
    if (InterlockedCompareExchange(&running, 1, 0) != 0) return;
    HANDLE thread = CreateThread(nullptr, 0, LoaderThread, nullptr, 0, nullptr);
    if (!thread) {
        InterlockedExchange(&running, 0);
        return;
    }
    LoaderThreadHandle().reset(thread);
}

void StopLoader() {
    InterlockedExchange(&stopping, 1);
    Abort().Abort();
    AbandonItemPictures();
}

bool LoaderRunning() {
    return running != 0;
}

bool WaitForLoaderIdle(int timeoutMs) {
    DWORD end = GetTickCount() + (DWORD)timeoutMs;
    while (running) {
        // Called from within a step (the password box open): the loader waits for that
        // step to return, so it cannot become idle while this waits.
        if (uiStepRunning) return false;
        int left = (int)(end - GetTickCount());
        if (left <= 0) return false;
        // Work the loader hands to this thread is sent, not posted: handle just that.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 20 ? left : 20, QS_SENDMESSAGE);
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    return true;
}

}  // namespace catalog
