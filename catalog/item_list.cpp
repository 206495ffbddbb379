#include "catalog/item_list.h"

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <vector>

#include "app/app_state.h"
#include "app/main_window.h"
#include "catalog/catalog_loader.h"
#include "catalog/catalog_rules.h"
#include "catalog/gbk.h"
#include "catalog/http_get.h"
#include "catalog/ini_reader.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "sys/file_bytes.h"

namespace catalog {

namespace {

using Pictures = std::map<std::wstring, std::string>;  // item title -> picture bytes

// Counts populations, so one that a newer one interrupted stops filling.
int generation = 0;

bool IsItemSection(const std::wstring& name) {
    return !EqualsNoCase(name, L"Config") && !EqualsNoCase(name, L"Type");
}

KeyReader ItemReader(const std::wstring& copy, const std::wstring& title) {
    return [copy, title](const wchar_t* key) { return ReadValue(copy, title, key); };
}

bool InCategory(const KeyReader& read, const std::wstring& category) {
    return AsciiUpper(read(L"Type")) == AsciiUpper(category);
}

std::string BuiltInPictureBytes(BuiltInPicture p) {
    switch (p) {
        case BuiltInPicture::Win7:
            return form::ResourceBytes(IDR_ICON_7);
        case BuiltInPicture::WinXp:
            return form::ResourceBytes(IDR_ICON_XP);
        case BuiltInPicture::Win10:
            return form::ResourceBytes(IDR_ICON_10);
        case BuiltInPicture::Win11:
            return form::ResourceBytes(IDR_ICON_11);
        case BuiltInPicture::Info:
            return form::ResourceBytes(IDR_ICON_INFO);
        default:
            return form::ResourceBytes(IDR_ICON_DEFAULT);
    }
}

// Fetches the pictures of the category's items that have an ICONUrl and no picture
// file yet, and keeps each in its file (network and disk only: any thread).
Pictures FetchMissingPictures(const std::wstring& category) {
    Pictures fetched;
    std::wstring copy = CatalogCopyPath();
    std::wstring work = app::State().workDirectory;
    std::vector<std::wstring> names;
    IniReader().GetSectionNames(copy, names, 0);
    for (const std::wstring& title : names) {
        KeyReader read = ItemReader(copy, title);
        if (!IsItemSection(title) || !InCategory(read, category) || !Trim(read(L"Icon")).empty()) continue;
        std::wstring url = read(L"ICONUrl");
        if (Trim(url).empty()) continue;
        std::wstring file = IconFilePath(work, title);
        if (!file.empty() && FileExists(file)) continue;
        std::string bytes = HttpGet(url);
        if (bytes.empty()) continue;
        fetched[title] = bytes;
        if (!file.empty()) sys::WriteFileBytes(file, bytes);
    }
    return fetched;
}

// The picture a row of the single-download list shows.
std::string RowPicture(const KeyReader& read, const std::wstring& file, const Pictures& fetched,
                       const std::wstring& title) {
    std::wstring icon = read(L"Icon");
    if (!Trim(icon).empty()) return BuiltInPictureBytes(BuiltInPictureFor(icon));
    if (Trim(read(L"ICONUrl")).empty()) return BuiltInPictureBytes(BuiltInPicture::Default);
    if (!file.empty() && FileExists(file)) return sys::ReadFileBytes(file);
    auto it = fetched.find(title);
    return it != fetched.end() ? it->second : BuiltInPictureBytes(BuiltInPicture::Default);
}

// A 32 x 32 bitmap of the picture on white, for the list view's picture group.
HBITMAP SmallPicture(const std::string& bytes) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 32;
    bi.bmiHeader.biHeight = -32;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r = {0, 0, 32, 32};
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    std::unique_ptr<form::Picture> picture = form::Picture::FromBytes(bytes);
    if (!picture) picture = form::Picture::FromBytes(BuiltInPictureBytes(BuiltInPicture::Default));
    if (picture) picture->Draw(dc, r);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bmp;
}

void AddListViewRow(HWND list, HIMAGELIST pictures, const std::wstring& title, const KeyReader& read,
                    const std::wstring& file) {
    std::string bytes = BuiltInPictureBytes(BuiltInPicture::Default);
    if (!file.empty()) {
        if (!FileExists(file)) sys::WriteFileBytes(file, bytes);
        bytes = sys::ReadFileBytes(file);
    }
    HBITMAP bmp = SmallPicture(bytes);
    int image = ImageList_Add(pictures, bmp, nullptr);
    DeleteObject(bmp);

    LVITEMW item = {LVIF_TEXT | LVIF_IMAGE};
    item.iItem = ListView_GetItemCount(list);
    item.pszText = const_cast<wchar_t*>(L"");
    item.iImage = image;
    int row = ListView_InsertItem(list, &item);
    std::wstring columns[] = {title, read(L"Time"), read(L"Bit"), read(L"describe")};
    for (int c = 0; c < 4; ++c)
        ListView_SetItemText(list, row, c + 1, const_cast<wchar_t*>(columns[c].c_str()));
}

void ShowEmptyList() {
    form::Form& f = app::State().mainForm;
    f.SetVisible(L"图片框1", true);
    f.SetPicture(L"图片框2", form::ResourceBytes(IDR_NOTICE));
    f.SetText(L"透明标签6", L"当前列表没有内容");
}

// Fills the list of the current mode (user-interface thread).
void FillItemList(const std::wstring& category, const Pictures& fetched) {
    app::AppState& s = app::State();
    form::Form& f = s.mainForm;
    int mine = ++generation;
    std::wstring copy = CatalogCopyPath();
    std::vector<std::wstring> names;
    IniReader().GetSectionNames(copy, names, 0);

    bool multi = s.uiMode == app::kUiModeMulti;
    HWND list = f.Get(L"超级列表框1");
    HIMAGELIST pictures = nullptr;
    if (multi) {
        ListView_DeleteAllItems(list);
        pictures = ImageList_Create(32, 32, ILC_COLOR32, 0, 16);
        HIMAGELIST old = ListView_SetImageList(list, pictures, LVSIL_SMALL);
        if (old) ImageList_Destroy(old);
    } else {
        s.itemListBox.Clear();
    }
    app::PlaceLoadingPanel(app::kPanelOverList);

    bool matched = false;
    for (const std::wstring& title : names) {
        form::ProcessPendingEvents();
        if (mine != generation || !IsWindow(f.Handle())) return;  // a newer list took over
        KeyReader read = ItemReader(copy, title);
        if (!IsItemSection(title) || !InCategory(read, category)) continue;
        matched = true;
        bool hasAddress = HasDownloadAddress(read);
        std::wstring file = IconFilePath(s.workDirectory, title);
        if (multi) {
            std::wstring icon = read(L"Icon");
            std::wstring shown = Trim(icon).empty() ? read(L"ICONUrl") : icon;
            if (!EqualsNoCase(shown, L"Info")) AddListViewRow(list, pictures, title, read, file);
        } else {
            s.itemListBox.AddItem(
                0, false, RowPicture(read, file, fetched, title), title, RowDescription(read, hasAddress),
                hasAddress ? controls::ButtonKind::Download : controls::ButtonKind::NoButton);
        }
    }
    if (matched)
        f.SetVisible(L"图片框1", false);
    else
        ShowEmptyList();
}

struct FetchJob {
    std::wstring category;
    Pictures pictures;
};

DWORD WINAPI FetchThread(void* p) {
    auto* job = static_cast<FetchJob*>(p);
    job->pictures = FetchMissingPictures(job->category);
    return 0;
}

// Fetches on a helper thread while this (user-interface) thread keeps handling
// its window's messages.
Pictures FetchKeepingWindowAlive(const std::wstring& category) {
    FetchJob job{category, {}};
    HANDLE thread = CreateThread(nullptr, 0, FetchThread, &job, 0, nullptr);
    if (!thread) return FetchMissingPictures(category);
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
        form::ProcessPendingEvents();
    CloseHandle(thread);
    return job.pictures;
}

}  // namespace

void PopulateItemList(const std::wstring& category) {
    form::Form& f = app::State().mainForm;
    bool onUiThread = GetWindowThreadProcessId(f.Handle(), nullptr) == GetCurrentThreadId();
    Pictures fetched = onUiThread ? FetchKeepingWindowAlive(category) : FetchMissingPictures(category);
    f.RunOnUiThread([&] { FillItemList(category, fetched); });
}

void OnCategorySelected(int cause) {
    if (cause != TVC_BYMOUSE) return;
    HWND tree = app::State().mainForm.Get(L"树型框1");
    wchar_t text[1024] = {};
    TVITEMW item = {TVIF_TEXT};
    item.hItem = TreeView_GetSelection(tree);
    item.pszText = text;
    item.cchTextMax = 1024;
    if (item.hItem) TreeView_GetItem(tree, &item);
    PopulateItemList(text);
}

}  // namespace catalog
