#include "catalog/catalog_loader.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/program_files.h"
#include "catalog/catalog_rules.h"
#include "catalog/gbk.h"
#include "catalog/http_get.h"
#include "catalog/ini_reader.h"
#include "catalog/item_list.h"
#include "download/download_directory.h"
#include "form/input_box.h"
#include "form/message_box.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "sys/file_bytes.h"

namespace catalog {

namespace {

volatile LONG running = 0;
volatile LONG reloadPending = 0;
volatile LONG stopping = 0;

HttpAbort* currentAbort = new HttpAbort();

// Abort objects are never freed: a loader still unwinding at exit may hold one.
HttpAbort& Abort() {
    return *currentAbort;
}

// Runs a step that touches windows on the user-interface thread, unless the
// loader has been told to stop.
void Ui(const std::function<void()>& step) {
    app::State().mainForm.RunOnUiThread([&] {
        if (!stopping) step();
    });
}

void ShowLoadingPanel() {
    form::Form& f = app::State().mainForm;
    app::PlaceLoadingPanel(app::kPanelOverWindow);
    f.SetVisible(L"图片框1", true);
    f.SetPicture(L"图片框2", form::ResourceBytes(IDR_LOADING));
    f.SetText(L"透明标签6", L"正在获取云端列表,请稍候....");
    f.SetCurrentPage(L"选择夹1", 0);
}

// The panel for a catalog that is not in service; answers false for state "1".
void ShowServiceState(const std::wstring& state) {
    form::Form& f = app::State().mainForm;
    f.SetVisible(L"图片框1", true);
    if (state == L"0") {
        f.SetPicture(L"图片框2", form::ResourceBytes(IDR_NOTICE));
        f.SetText(L"透明标签6", L"服务器正在维护中");
    } else if (state == L"2") {
        f.SetPicture(L"图片框2", form::ResourceBytes(IDR_WITHDRAWN));
        f.SetText(L"透明标签6", L"当前内容已下架,内容正在来的路上");
    } else {
        f.SetPicture(L"图片框2", form::ResourceBytes(IDR_NOTICE));
        f.SetText(L"透明标签6", L"获取系统列表失败,请检查网络或关闭安全软件、防火墙");
        f.SetVisible(L"图形按钮27", true);
    }
}

// One attempt; a cancel or a wrong password ends the program.
void AskStartupPassword(const std::wstring& stored) {
    form::Form& f = app::State().mainForm;
    std::wstring entered;
    if (!form::AskText(f.Handle(), L"请输入启动密码", L"", true, entered)) std::exit(0);
    if (CheckStartupPassword(stored, entered)) return;
    ShowWindow(f.Handle(), SW_HIDE);
    form::ShowMessage(L"密码输入错误！", MB_OK | MB_ICONEXCLAMATION);
    std::exit(0);
}

// Fills the tree with the categories, selects the first and answers its name.
std::wstring FillCategoryTree(const std::vector<std::wstring>& categories) {
    HWND tree = app::State().mainForm.Get(L"树型框1");
    for (const std::wstring& name : categories) {
        TVINSERTSTRUCTW ins = {};
        ins.hParent = TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT;
        ins.item.pszText = const_cast<wchar_t*>(name.c_str());
        TreeView_InsertItem(tree, &ins);
    }
    HTREEITEM first = TreeView_GetRoot(tree);
    if (!first) return {};
    TreeView_SelectItem(tree, first);  // a selection by the program: the list is filled below, once
    wchar_t text[1024] = {};
    TVITEMW item = {TVIF_TEXT};
    item.hItem = TreeView_GetSelection(tree);
    item.pszText = text;
    item.cchTextMax = 1024;
    TreeView_GetItem(tree, &item);
    return text;
}

std::wstring ChooseCatalogAddress() {
    app::AppState& s = app::State();
    std::wstring address = s.catalogAddress;
    if (s.branding.present && Trim(address).empty()) {
        std::wstring local = app::ProgramDirectory() + L"\\Soft.html";
        if (FileExists(local)) address = local;
    }
    if (Trim(address).empty()) address = kDefaultCatalogAddress;
    return address;
}

DWORD WINAPI LoaderThread(void*) {
    for (;;) {
        InterlockedExchange(&reloadPending, 0);
        LoadCatalog();
        if (reloadPending && !stopping) continue;  // asked for again meanwhile: still running
        InterlockedExchange(&running, 0);
        // A reload asked for just now found this loader running: take it on.
        if (!reloadPending || stopping) break;
        if (InterlockedCompareExchange(&running, 1, 0) != 0) break;  // another start took over
    }
    return 0;
}

}  // namespace

bool FileExists(const std::wstring& path) {
    return sys::FileExists(path);
}

std::wstring CatalogCopyPath() {
    return app::State().workDirectory + L"\\dir.dll";
}

void LoadCatalog() {
    app::AppState& s = app::State();
    Ui(ShowLoadingPanel);

    std::wstring directory = download::DetermineDownloadDirectory();
    Ui([&] { s.downloadDirectory = directory; });

    std::wstring address = ChooseCatalogAddress();
    s.catalogAddress = address;
    Ui([&] { TreeView_DeleteAllItems(s.mainForm.Get(L"树型框1")); });

    std::string bytes =
        FileExists(address) ? sys::ReadFileBytes(address, kMaxBodyBytes) : HttpGet(address, &Abort());
    if (stopping) return;
    s.catalogBytes = bytes;
    std::wstring copy = CatalogCopyPath();
    sys::WriteFileBytes(copy, bytes);

    std::wstring state = ReadValue(copy, L"Config", L"state");
    if (state != L"1") {
        Ui([&] { ShowServiceState(state); });
        return;
    }
    s.startupPassword = ReadValue(copy, L"Config", L"PASS");
    if (!Trim(s.startupPassword).empty()) Ui([&] { AskStartupPassword(s.startupPassword); });

    IniReader reader;
    std::vector<std::wstring> keys, categories;
    reader.ReadSectionPairs(copy, L"Type", keys, categories, 0);
    std::wstring first;
    Ui([&] { first = FillCategoryTree(categories); });
    if (!stopping) PopulateItemList(first);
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
    app::State().loaderThread.reset(thread);
}

void RearmLoader() {
    if (running) return;
    currentAbort = new HttpAbort();
    InterlockedExchange(&stopping, 0);
}

void StopLoader() {
    InterlockedExchange(&stopping, 1);
    Abort().Abort();
}

bool LoaderRunning() {
    return running != 0;
}

bool WaitForLoaderIdle(int timeoutMs) {
    DWORD end = GetTickCount() + (DWORD)timeoutMs;
    while (running) {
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
