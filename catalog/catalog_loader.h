// The catalog loader: shows the loading panel, settles the download directory,
// fetches the catalog (checking it against the key in force), keeps it in memory for
// the window, honours its service state and start-up password, fills the category
// tree and lists the first category.
//
// It runs on a worker thread; every step that touches the window runs on the
// window's thread, in order, while the worker waits for it.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "catalog/ini_parse.h"
#include "catalog/loader_view.h"

namespace catalog {

struct LoaderSetup {
    LoaderView* view = nullptr;
    std::wstring catalogAddress;  // from the command line or the branding record; may be blank
    bool branded = false;         // a branding record is present: Soft.html may serve
    // A public key (one line of base64): the catalog is taken only with a valid
    // signature at its address + ".sig". Empty: catalogs need none.
    std::wstring catalogKey;
    std::function<void()> settleDownloadDirectory;  // runs on the loader's thread
};

// Makes the loader ready to run for a newly created main window (on its thread),
// which holds no catalog yet.
void SetUpLoader(const LoaderSetup& setup);

// Starts the loader on its worker thread. With a loader running already, a retry
// does nothing, while a reload (after a mode switch) runs once more after it.
enum class LoadRequest { Retry, Reload };
void StartLoader(LoadRequest request);

// Tells a running loader to stop and abandons its fetch and the pictures still
// wanted; does not wait for them.
void StopLoader();

// Waits (up to timeoutMs) until no loader runs; true when none does. Handles the
// window work a loader asks for meanwhile when called on the window's thread; false at
// once when called from within such work (the loader waits for it to return).
bool WaitForLoaderIdle(int timeoutMs);

bool LoaderRunning();

// The loader's body, on the calling thread.
void LoadCatalog();

// The catalog this window loaded: the bytes that were checked against the key (or,
// without one, fetched), parsed once. The lists and every job read these, never a
// file that another copy of the program, or another account, could write. A load
// that takes no catalog leaves an empty one.
struct LoadedCatalog {
    std::shared_ptr<const IniDoc> doc;  // never null
    bool keyed = false;                 // taken under a key: an item downloads only with its address's digest
};
LoadedCatalog CurrentCatalog();

// The texts of the loading panel.
PanelNotice ServiceStateNotice(const std::wstring& state);  // for a state other than "1"
PanelNotice EmptyListNotice();
// A catalog refused for its signature, its key or its serial: not a network matter.
PanelNotice UnverifiedNotice(const std::wstring& reason);
PanelNotice NothingFoundNotice();  // a search found no item
// The line beside the lists while a catalog is fetched again, and when the one on view
// stays because the new one failed or was refused (reason: why).
std::wstring RefreshingText();
std::wstring RefreshRefusedText(const std::wstring& reason);

}  // namespace catalog
