#include "catalog/item_list.h"

#include <windows.h>

#include <map>
#include <vector>

#include "catalog/catalog_loader.h"
#include "catalog/catalog_rules.h"
#include "catalog/http_get.h"
#include "catalog/ini_reader.h"
#include "form/message_loop.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "sys/file_bytes.h"
#include "sys/program_files.h"
#include "sys/text.h"

namespace catalog {

namespace {

using Pictures = std::map<std::wstring, std::string>;  // item title -> picture bytes

// Counts populations from the moment each is asked for, so an older one that a
// newer one overtook (while its pictures were still coming) never fills the list.
volatile LONG generation = 0;

bool IsItemSection(const std::wstring& name) {
    return !sys::EqualsNoCase(name, L"Config") && !sys::EqualsNoCase(name, L"Type");
}

KeyReader ItemReader(const std::wstring& copy, const std::wstring& title) {
    return [copy, title](const wchar_t* key) { return ReadValue(copy, title, key); };
}

bool InCategory(const KeyReader& read, const std::wstring& category) {
    return sys::AsciiUpper(read(L"Type")) == sys::AsciiUpper(category);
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
// file yet, and keeps each in its file (network and disk only: any thread). Stops
// when stop is set or abort is used.
Pictures FetchMissingPictures(const std::wstring& category, const volatile LONG& stop, HttpAbort* abort) {
    Pictures fetched;
    std::wstring copy = CatalogCopyPath();
    std::wstring work = sys::WorkDirectory();
    std::vector<std::wstring> names;
    IniReader().GetSectionNames(copy, names, 0);
    for (const std::wstring& title : names) {
        if (stop) break;
        KeyReader read = ItemReader(copy, title);
        if (!IsItemSection(title) || !InCategory(read, category) || !sys::Trim(read(L"Icon")).empty())
            continue;
        std::wstring url = read(L"ICONUrl");
        if (sys::Trim(url).empty()) continue;
        std::wstring file = IconFilePath(work, title);
        if (!file.empty() && sys::FileExists(file)) continue;
        std::string bytes = HttpGet(url, abort);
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
    if (!sys::Trim(icon).empty()) return BuiltInPictureBytes(BuiltInPictureFor(icon));
    if (sys::Trim(read(L"ICONUrl")).empty()) return BuiltInPictureBytes(BuiltInPicture::Default);
    if (!file.empty() && sys::FileExists(file)) return sys::ReadFileBytes(file);
    auto it = fetched.find(title);
    return it != fetched.end() ? it->second : BuiltInPictureBytes(BuiltInPicture::Default);
}

// The picture a row of the multi-task list shows: the item's picture file, made
// from the default picture when missing.
std::string ListViewPicture(const std::wstring& file) {
    std::string bytes = BuiltInPictureBytes(BuiltInPicture::Default);
    if (file.empty()) return bytes;
    if (!sys::FileExists(file)) sys::WriteFileBytes(file, bytes);
    return sys::ReadFileBytes(file);
}

// Fills the list of the current mode (the window's thread).
void FillItemList(LoaderView& view, const std::wstring& category, const Pictures& fetched, LONG mine) {
    if (mine != generation) return;
    std::wstring copy = CatalogCopyPath();
    std::wstring work = sys::WorkDirectory();
    std::vector<std::wstring> names;
    IniReader().GetSectionNames(copy, names, 0);

    bool multi = view.ListMode() == kUiModeMulti;
    view.BeginItemList();
    bool matched = false;
    for (const std::wstring& title : names) {
        form::ProcessPendingEvents();
        if (mine != generation || !view.WindowOpen()) return;  // a newer list took over
        KeyReader read = ItemReader(copy, title);
        if (!IsItemSection(title) || !InCategory(read, category)) continue;
        matched = true;
        bool hasAddress = HasDownloadAddress(read);
        std::wstring file = IconFilePath(work, title);
        ItemListRow row;
        row.title = title;
        if (multi) {
            std::wstring icon = read(L"Icon");
            std::wstring shown = sys::Trim(icon).empty() ? read(L"ICONUrl") : icon;
            if (sys::EqualsNoCase(shown, L"Info")) continue;
            row.picture = ListViewPicture(file);
            row.time = read(L"Time");
            row.size = read(L"Bit");
            row.describe = read(L"describe");
        } else {
            row.picture = RowPicture(read, file, fetched, title);
            row.description = RowDescription(read, hasAddress);
            row.kind = hasAddress ? controls::ButtonKind::Download : controls::ButtonKind::NoButton;
        }
        view.AddItemRow(row);
    }
    if (matched)
        view.HidePanel();
    else
        view.ShowPanel(EmptyListNotice());
}

}  // namespace

void PopulateItemList(LoaderView& view, const std::wstring& category, HttpAbort* abort) {
    LONG mine = InterlockedIncrement(&generation);
    Pictures fetched;
    if (view.OnUiThread()) {
        // Closing the window abandons the fetch at once, wherever it waits.
        HttpAbort own;
        form::RunKeepingWindowsAlive(
            [&](const volatile LONG& stop) { fetched = FetchMissingPictures(category, stop, &own); },
            [&] {
                if (view.WindowOpen()) return true;
                own.Abort();
                return false;
            });
    } else {
        volatile LONG never = 0;
        fetched = FetchMissingPictures(category, never, abort);
    }
    view.RunOnUiThread([&] { FillItemList(view, category, fetched, mine); });
}

}  // namespace catalog
