// Start-up decisions that need no window: the caption, the UI mode from
// config.ini, the catalog address given on the command line.
#pragma once
#include <string>

#include "catalog/loader_view.h"

namespace app {

// A distributor's branding: present or not, its caption and catalog address.
struct BrandingRecord {
    bool present = false;
    std::wstring caption;
    std::wstring catalogAddress;
};

using catalog::kUiModeMulti;
using catalog::kUiModeNone;
using catalog::kUiModeSingle;
using catalog::UiMode;

// "KorvelQuillbox" without a branding record; the record's caption otherwise, and
// "Quillbox" when that caption is blank.
std::wstring CaptionFor(const BrandingRecord& branding);

// UIType of config.ini: its first character "2" is multi-task mode, anything else
// (also an absent value) single-download mode.
UiMode UiModeFromSetting(const std::wstring& uiType);

// The address after "/catalog:" among the program's arguments (quotes removed);
// empty when it is not given.
std::wstring CatalogAddressArgument(const std::wstring& commandLine);

}  // namespace app
