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

using Pictures = std::map<std::wstring, sys::SharedBytes>;  // item title -> picture bytes

// Counts populations from the moment each is asked for, so an older one that a
// newer one overtook (while its pictures were still coming) never fills the list.
volatile LONG generation = 0;

// An item's picture is a small icon: a larger body is no picture of ours, and the row
// shows the default one instead.
const size_t kMaxPictureBytes = 2u * 1024 * 1024;

// A long fill lets the window answer its input this often.
const DWORD kFillSliceMs = 30;

bool IsItemSection(const std::wstring& name) {
    return !sys::EqualsNoCase(name, L"Config") && !sys::EqualsNoCase(name, L"Type");
}

KeyReader ItemReader(const IniSnapshot& catalog, const std::wstring& title) {
    return [&catalog, title](const wchar_t* key) { return std::wstring(catalog.Value(title, key)); };
}

// Which items a list shows: those of one category, or, for a search, those of any
// category that the search finds.
struct ItemFilter {
    std::wstring category;
    std::wstring searchKey;  // SearchKey of the typed text; empty: list the category

    bool Shows(const std::wstring& title, const IniSnapshot& catalog) const {
        if (!searchKey.empty())
            return MatchesSearch(searchKey, title, catalog.Value(title, L"describe"),
                                 catalog.Value(title, L"describe1"));
        return sys::AsciiUpper(catalog.Value(title, L"Type")) == sys::AsciiUpper(category);
    }
};

int PictureResource(BuiltInPicture p) {
    switch (p) {
        case BuiltInPicture::Win7:
            return IDR_ICON_7;
        case BuiltInPicture::WinXp:
            return IDR_ICON_XP;
        case BuiltInPicture::Win10:
            return IDR_ICON_10;
        case BuiltInPicture::Win11:
            return IDR_ICON_11;
        case BuiltInPicture::Info:
            return IDR_ICON_INFO;
        default:
            return IDR_ICON_DEFAULT;
    }
}

// The program's own pictures, each read once and shared by every row that shows it.
class BuiltInPictures {
public:
    sys::SharedBytes Get(BuiltInPicture p) {
        sys::SharedBytes& bytes = loaded_[int(p)];
        if (!bytes) bytes = std::make_shared<const std::string>(form::ResourceBytes(PictureResource(p)));
        return bytes;
    }

private:
    std::map<int, sys::SharedBytes> loaded_;
};

// Fetches the pictures of the listed items that have an ICONUrl and no picture
// file yet, and keeps each in its file (network and disk only: any thread). Stops
// when stop is set or abort is used.
Pictures FetchMissingPictures(const ItemFilter& filter, const volatile LONG& stop, HttpAbort* abort) {
    Pictures fetched;
    IniSnapshot catalog(CurrentCatalog().doc);
    std::wstring work = sys::WorkDirectory();
    for (const std::wstring& title : catalog.SectionNames()) {
        if (stop) break;
        // Most items have no picture to fetch: that is known before they are matched.
        if (!sys::IsBlank(catalog.Value(title, L"Icon")) || sys::IsBlank(catalog.Value(title, L"ICONUrl")))
            continue;
        if (!IsItemSection(title) || !filter.Shows(title, catalog)) continue;
        std::wstring url(catalog.Value(title, L"ICONUrl"));
        std::wstring file = IconFilePath(work, title);
        if (!file.empty() && sys::FileExists(file)) continue;
        std::string bytes = HttpGet(url, abort, kMaxPictureBytes);
        if (bytes.empty()) continue;
        if (!file.empty()) sys::WriteFileBytes(file, bytes);
        fetched[title] = std::make_shared<const std::string>(std::move(bytes));
    }
    return fetched;
}

// The picture a row of the single-download list shows.
sys::SharedBytes RowPicture(const KeyReader& read, const std::wstring& file, const Pictures& fetched,
                            const std::wstring& title, BuiltInPictures& builtIn) {
    std::wstring icon = read(L"Icon");
    if (!sys::Trim(icon).empty()) return builtIn.Get(BuiltInPictureFor(icon));
    if (sys::Trim(read(L"ICONUrl")).empty()) return builtIn.Get(BuiltInPicture::Default);
    auto it = fetched.find(title);  // just fetched: the bytes its file now holds
    if (it != fetched.end()) return it->second;
    std::string bytes = file.empty() ? std::string() : sys::ReadFileBytes(file, kMaxPictureBytes);
    if (bytes.empty()) return builtIn.Get(BuiltInPicture::Default);  // none, or no picture of ours
    return std::make_shared<const std::string>(std::move(bytes));
}

// Gives the window its input now and then while a long list is filled.
class FillPacer {
public:
    // False when the population should stop: a newer one took over or the window is gone.
    bool KeepGoing(LoaderView& view, LONG mine) {
        if (GetTickCount() - last_ >= kFillSliceMs) {
            form::ProcessPendingEvents();
            last_ = GetTickCount();
        }
        return mine == generation && view.WindowOpen();
    }

private:
    DWORD last_ = GetTickCount();
};

// Fills the list of the current mode (the window's thread).
void FillItemList(LoaderView& view, const ItemFilter& filter, const Pictures& fetched, LONG mine) {
    if (mine != generation) return;
    IniSnapshot catalog(CurrentCatalog().doc);
    std::wstring work = sys::WorkDirectory();
    BuiltInPictures builtIn;

    bool multi = view.ListMode() == kUiModeMulti;
    view.BeginItemList();
    struct Ending {
        LoaderView& view;
        ~Ending() { view.EndItemList(); }
    } ending{view};
    FillPacer pacer;
    bool matched = false;
    for (const std::wstring& title : catalog.SectionNames()) {
        if (!pacer.KeepGoing(view, mine)) return;  // a newer list took over
        if (!IsItemSection(title) || !filter.Shows(title, catalog)) continue;
        KeyReader read = ItemReader(catalog, title);
        matched = true;
        ItemListRow row;
        row.title = title;
        if (multi) {
            std::wstring icon = read(L"Icon");
            std::wstring shown = sys::Trim(icon).empty() ? read(L"ICONUrl") : icon;
            if (sys::EqualsNoCase(shown, L"Info")) continue;
            row.time = read(L"Time");
            row.size = read(L"Bit");
            row.describe = read(L"describe");
        } else {
            bool hasAddress = HasDownloadAddress(read);
            row.picture = RowPicture(read, IconFilePath(work, title), fetched, title, builtIn);
            row.description = RowDescription(read, hasAddress);
            row.downloadable = hasAddress;
        }
        view.AddItemRow(row);
    }
    if (matched)
        view.HidePanel();
    else
        view.ShowPanel(filter.searchKey.empty() ? EmptyListNotice() : NothingFoundNotice());
}

void Populate(LoaderView& view, const ItemFilter& filter, HttpAbort* abort) {
    LONG mine = InterlockedIncrement(&generation);
    Pictures fetched;
    if (view.OnUiThread()) {
        // Closing the window abandons the fetch at once, wherever it waits.
        HttpAbort own;
        form::RunKeepingWindowsAlive(
            [&](const volatile LONG& stop) { fetched = FetchMissingPictures(filter, stop, &own); },
            [&] {
                if (view.WindowOpen()) return true;
                own.Abort();
                return false;
            });
    } else {
        volatile LONG never = 0;
        fetched = FetchMissingPictures(filter, never, abort);
    }
    view.RunOnUiThread([&] { FillItemList(view, filter, fetched, mine); });
}

}  // namespace

sys::SharedBytes MultiTaskRowPicture(const std::wstring& title) {
    // A picture of the program's own that the item names is drawn as in the other list.
    std::wstring icon(IniSnapshot(CurrentCatalog().doc).Value(title, L"Icon"));
    if (!sys::Trim(icon).empty()) return BuiltInPictures().Get(BuiltInPictureFor(icon));
    std::wstring file = IconFilePath(sys::WorkDirectory(), title);
    std::string bytes = file.empty() ? std::string() : sys::ReadFileBytes(file, kMaxPictureBytes);
    if (!bytes.empty()) return std::make_shared<const std::string>(std::move(bytes));
    // Missing, or left empty by a write that never finished: the row shows the default
    // picture, and the file holds it from now on. One too large for a picture stays.
    sys::SharedBytes standard = BuiltInPictures().Get(BuiltInPicture::Default);
    if (!file.empty() && !sys::FileHasBytes(file)) sys::WriteFileBytes(file, *standard);
    return standard;
}

void PopulateItemList(LoaderView& view, const std::wstring& category, HttpAbort* abort) {
    Populate(view, {category, L""}, abort);
}

void PopulateSearchResults(LoaderView& view, const std::wstring& typed, HttpAbort* abort) {
    Populate(view, {L"", SearchKey(typed)}, abort);
}

}  // namespace catalog
