#include "catalog/item_list.h"

#include <windows.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "catalog/catalog_loader.h"
#include "catalog/catalog_rules.h"
#include "catalog/ini_reader.h"
#include "catalog/installed_look.h"
#include "catalog/search_index.h"
#include "catalog/picture_fetch.h"
#include "form/message_loop.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "sys/file_bytes.h"
#include "sys/letter_case.h"
#include "sys/program_files.h"
#include "sys/text.h"

namespace catalog {

namespace {

// Counts populations from the moment each is asked for, so an older one that a
// newer one overtook (while it waited for the window's thread) never fills the list.
volatile LONG generation = 0;

// The mode of the list filled last (the window's thread).
UiMode listedMode = kUiModeNone;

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

Listing UpdatableListing() {
    Listing listing{CurrentCatalog().doc};
    std::vector<std::wstring> titles = UpdatableTitles();
    std::set<std::wstring> wanted(titles.begin(), titles.end());
    for (size_t i = 0; i < listing.catalog->sections.size(); ++i)
        if (wanted.count(SectionNameIn(*listing.catalog, i))) listing.sections.push_back(uint32_t(i));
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

// The picture a row of the single-download list shows at once: the built-in one its
// Icon names, else its kept picture file (file: empty for an item without ICONUrl; its
// own picture follows when fetched).
sys::SharedBytes RowPicture(const KeyReader& read, const std::wstring& file, BuiltInPictures& builtIn) {
    std::wstring icon = read(L"Icon");
    if (!sys::Trim(icon).empty()) return builtIn.Get(BuiltInPictureFor(icon));
    if (sys::Trim(read(L"ICONUrl")).empty()) return builtIn.Get(BuiltInPicture::Default);
    std::string bytes = file.empty() ? std::string() : sys::ReadFileBytes(file, kMaxPictureBytes);
    if (bytes.empty()) return builtIn.Get(BuiltInPicture::Default);  // none yet, or no picture of ours
    return std::make_shared<const std::string>(std::move(bytes));
}

// An item whose own picture is fetched: no built-in one named, an ICONUrl given.
bool HasOwnPicture(const KeyReader& read) {
    return sys::Trim(read(L"Icon")).empty() && !sys::Trim(read(L"ICONUrl")).empty();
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

// Fills the list of the current mode (the window's thread), then has the listed
// items' own pictures fetched.
void FillItemList(LoaderView& view, const Listing& listing, LONG mine) {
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
    std::vector<WantedPicture> pictures;
    for (uint32_t section : listing.sections) {
        if (!pacer.KeepGoing(view, mine)) return;  // a newer list took over
        catalog.ForgetValues();                    // the rows before hold copies of what they show
        ItemListRow row;
        row.title = SectionNameIn(*listing.catalog, section);
        row.section = section;
        KeyReader read = ItemReader(catalog, row.title);
        matched = true;
        bool ownPicture = HasOwnPicture(read);
        std::wstring file = ownPicture ? IconFilePath(work, row.title) : std::wstring();
        if (multi) {
            if (!ListedInMultiTaskMode(read)) continue;
        } else {
            bool hasAddress = HasDownloadAddress(read);
            row.picture = RowPicture(read, file, builtIn);
            row.description = RowDescription(read, hasAddress);
            row.downloadable = hasAddress;
        }
        InstalledState installed = ItemInstalledState(read);
        row.state = StateText(installed);
        row.updatable = installed.kind == InstalledState::Kind::Updatable;
        view.AddItemRow(row);
        if (ownPicture) pictures.push_back({row.title, sys::Trim(read(L"ICONUrl")), file});
    }
    listedMode = view.ListMode();
    FetchItemPictures(view, pictures);
    if (matched)
        view.HidePanel();
    else
        view.ShowPanel(listing.search ? NothingFoundNotice() : EmptyListNotice());
}

void Populate(LoaderView& view, const Listing& listing) {
    LONG mine = InterlockedIncrement(&generation);
    AbandonItemPictures();  // of the list this one replaces
    view.RunOnUiThread([&] { FillItemList(view, listing, mine); });
}

}  // namespace

sys::SharedBytes MultiTaskRowPicture(const std::wstring& title) {
    // A picture of the program's own that the item names is drawn as in the other list.
    std::wstring icon(IniSnapshot(CurrentCatalog().doc).Value(title, L"Icon"));
    if (!sys::Trim(icon).empty()) return BuiltInPictures().Get(BuiltInPictureFor(icon));
    HurryItemPicture(title);  // on screen now: its own picture first
    std::wstring file = IconFilePath(sys::WorkDirectory(), title);
    std::string bytes = file.empty() ? std::string() : sys::ReadFileBytes(file, kMaxPictureBytes);
    if (!bytes.empty()) return std::make_shared<const std::string>(std::move(bytes));
    // Missing, or left empty by a write that never finished: the row shows the default
    // picture. An item without a picture of its own has the file hold it from now on;
    // one with an ICONUrl has its file written by its fetch alone. One too large stays.
    sys::SharedBytes standard = BuiltInPictures().Get(BuiltInPicture::Default);
    bool ownPicture = !sys::IsBlank(IniSnapshot(CurrentCatalog().doc).Value(title, L"ICONUrl"));
    if (!file.empty() && !ownPicture && !sys::FileHasBytes(file)) sys::WriteFileBytes(file, *standard);
    return standard;
}

void PopulateItemList(LoaderView& view, const std::wstring& category) {
    Populate(view, CategoryListing(category));
}

void PopulateUpdatableItems(LoaderView& view) {
    Populate(view, UpdatableListing());
}

void PopulateSearchResults(LoaderView& view, const std::wstring& typed) {
    Populate(view, SearchListing(typed));
}

UiMode ListedMode() {
    return listedMode;
}

}  // namespace catalog
