#include "catalog/item_list.h"

#include <windows.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "catalog/catalog_loader.h"
#include "catalog/catalog_rules.h"
#include "catalog/http_get.h"
#include "catalog/ini_reader.h"
#include "catalog/installed_look.h"
#include "catalog/search_index.h"
#include "form/message_loop.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "sys/file_bytes.h"
#include "sys/letter_case.h"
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

// The items a list shows, in catalog order, by their place in the catalog
// (IniDoc::sections): those of one category, or those a search finds in all of them.
struct Listing {
    std::shared_ptr<const IniDoc> catalog;
    std::vector<uint32_t> sections;
    bool search = false;
};

// The search over one catalog: made at its first search, and kept while it is the
// window's catalog. Only items of a category that [Type] lists are found, as only
// those are listed. The window's thread alone searches.
const SearchIndex& SearchIndexOf(const std::shared_ptr<const IniDoc>& catalog) {
    static std::weak_ptr<const IniDoc> indexed;
    static SearchIndex index;
    bool same = !indexed.owner_before(catalog) && !catalog.owner_before(indexed) && !indexed.expired();
    if (same) return index;
    index = SearchIndex();
    IniSnapshot snapshot(catalog);
    std::set<std::wstring> categories;  // as the lists compare them
    for (const std::wstring& category : snapshot.SectionValues(L"Type"))
        categories.insert(sys::AsciiUpper(category));
    for (size_t i = 0; i < catalog->sections.size(); ++i) {
        snapshot.ForgetValues();  // the index holds its own copy
        std::wstring title = SectionNameIn(*catalog, i);
        if (title.empty() || !IsItemSection(title) ||
            !categories.count(sys::AsciiUpper(snapshot.Value(title, L"Type"))))
            continue;
        index.Add(uint32_t(i),
                  {title, snapshot.Value(title, L"describe"), snapshot.Value(title, L"describe1")});
    }
    index.Fold(sys::LowerLetters);
    indexed = catalog;
    return index;
}

Listing CategoryListing(const std::wstring& category) {
    Listing listing{CurrentCatalog().doc};
    IniSnapshot snapshot(listing.catalog);
    std::wstring wanted = sys::AsciiUpper(category);
    for (size_t i = 0; i < listing.catalog->sections.size(); ++i) {
        snapshot.ForgetValues();
        std::wstring title = SectionNameIn(*listing.catalog, i);
        if (!title.empty() && IsItemSection(title) &&
            sys::AsciiUpper(snapshot.Value(title, L"Type")) == wanted)
            listing.sections.push_back(uint32_t(i));
    }
    return listing;
}

Listing SearchListing(const std::wstring& typed) {
    Listing listing{CurrentCatalog().doc, {}, true};
    listing.sections = SearchIndexOf(listing.catalog).Find(SearchKey(typed, sys::LowerLetters));
    return listing;
}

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
Pictures FetchMissingPictures(const Listing& listing, const volatile LONG& stop, HttpAbort* abort) {
    Pictures fetched;
    IniSnapshot catalog(listing.catalog);
    std::wstring work = sys::WorkDirectory();
    for (uint32_t section : listing.sections) {
        if (stop) break;
        catalog.ForgetValues();
        std::wstring title = SectionNameIn(*listing.catalog, section);
        if (!sys::IsBlank(catalog.Value(title, L"Icon")) || sys::IsBlank(catalog.Value(title, L"ICONUrl")))
            continue;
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
void FillItemList(LoaderView& view, const Listing& listing, const Pictures& fetched, LONG mine) {
    if (mine != generation) return;
    IniSnapshot catalog(listing.catalog);
    std::wstring work = sys::WorkDirectory();
    BuiltInPictures builtIn;

    bool multi = view.ListMode() == kUiModeMulti;
    view.BeginItemList(listing.catalog, listing.sections.size());
    struct Ending {
        LoaderView& view;
        ~Ending() { view.EndItemList(); }
    } ending{view};
    FillPacer pacer;
    bool matched = false;
    for (uint32_t section : listing.sections) {
        if (!pacer.KeepGoing(view, mine)) return;  // a newer list took over
        catalog.ForgetValues();                    // the rows before hold copies of what they show
        ItemListRow row;
        row.title = SectionNameIn(*listing.catalog, section);
        row.section = section;
        KeyReader read = ItemReader(catalog, row.title);
        matched = true;
        if (multi) {
            if (!ListedInMultiTaskMode(read)) continue;
        } else {
            bool hasAddress = HasDownloadAddress(read);
            row.picture = RowPicture(read, IconFilePath(work, row.title), fetched, row.title, builtIn);
            row.description = RowDescription(read, hasAddress);
            row.downloadable = hasAddress;
        }
        InstalledState installed = ItemInstalledState(read);
        row.state = StateText(installed);
        row.updatable = installed.kind == InstalledState::Kind::Updatable;
        view.AddItemRow(row);
    }
    if (matched)
        view.HidePanel();
    else
        view.ShowPanel(listing.search ? NothingFoundNotice() : EmptyListNotice());
}

void Populate(LoaderView& view, const Listing& listing, HttpAbort* abort) {
    LONG mine = InterlockedIncrement(&generation);
    Pictures fetched;
    if (view.OnUiThread()) {
        // Closing the window abandons the fetch at once, wherever it waits.
        HttpAbort own;
        form::RunKeepingWindowsAlive(
            [&](const volatile LONG& stop) { fetched = FetchMissingPictures(listing, stop, &own); },
            [&] {
                if (view.WindowOpen()) return true;
                own.Abort();
                return false;
            });
    } else {
        volatile LONG never = 0;
        fetched = FetchMissingPictures(listing, never, abort);
    }
    view.RunOnUiThread([&] { FillItemList(view, listing, fetched, mine); });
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
    Populate(view, CategoryListing(category), abort);
}

void PopulateSearchResults(LoaderView& view, const std::wstring& typed, HttpAbort* abort) {
    Populate(view, SearchListing(typed), abort);
}

}  // namespace catalog
