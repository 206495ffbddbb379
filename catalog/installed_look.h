// The look at what is installed that the lists show: the uninstall entries read once per
// look (each catalog load takes one, on the loader's thread), and each item's state
// answered from them. Any thread.
#pragma once
#include <string>
#include <vector>

#include "catalog/catalog_rules.h"
#include "catalog/installed_state.h"

namespace catalog {

// Reads the uninstall entries again: the states answered from now on are those of this look.
void LookAgainAtInstalled();

// The state of the item whose keys read gives (Installed, Version), from the last look;
// the first call takes the first look.
InstalledState ItemInstalledState(const KeyReader& read);

// Every item of the window's catalog that has an update and that the multi-task list
// shows in one of the categories, in catalog order.
std::vector<std::wstring> UpdatableTitles();

}  // namespace catalog
