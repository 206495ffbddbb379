// The catalog loader: shows the loading panel, settles the download directory,
// fetches the catalog into dir.dll, honours its service state and start-up
// password, fills the category tree and lists the first category.
//
// It runs on a worker thread; every step that touches a window runs on the
// user-interface thread, in order, while the worker waits for it.
#pragma once
#include <string>

namespace catalog {

// Starts the loader on its worker thread. With a loader running already, a retry
// does nothing, while a reload (after a mode switch) runs once more after it.
enum class LoadRequest { Retry, Reload };
void StartLoader(LoadRequest request);

// Makes the loader ready to run for a newly created main window.
void RearmLoader();

// Tells a running loader to stop and abandons its fetch; does not wait for it.
void StopLoader();

// Waits (up to timeoutMs) until no loader runs; true when none does. Handles the
// user-interface work a loader asks for meanwhile when called on that thread.
bool WaitForLoaderIdle(int timeoutMs);

bool LoaderRunning();

// The loader's body, on the calling thread.
void LoadCatalog();

bool FileExists(const std::wstring& path);

// The catalog copy the program reads its values from.
std::wstring CatalogCopyPath();

}  // namespace catalog
