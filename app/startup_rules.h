// Start-up decisions that need no window: the caption, the UI mode from
// config.ini, the catalog address given on the command line.
#pragma once
#include <string>

#include "catalog/loader_view.h"

namespace app {

// A distributor's branding: present or not, its caption and catalog address, and the
// public key its catalogs are signed with (one line of base64; may be empty).
struct BrandingRecord {
    bool present = false;
    std::wstring caption;
    std::wstring catalogAddress;
    std::wstring catalogKey;
    bool embedded = false;  // carried inside the program, not a loose branding.ini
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

// The key catalogs must be signed with; empty when they need no signature. A record
// carried inside the program may name its own; otherwise the build's key holds, which
// a loose branding.ini beside the program cannot take away or replace; a loose
// record's key serves a build that carries none.
std::wstring CatalogKeyFor(const BrandingRecord& branding, const std::wstring& buildKey);

// The name under which the user's tick of "下载后运行软件" is kept for this copy:
// "RunAfterDownload" for a copy without key or record; with a key in force, that name
// with the key's fingerprint; else, with a branding record, with a digest of the record's
// caption and catalog address. A tick given in a copy whose downloads a key vouches for
// never starts another copy's unchecked ones.
std::wstring RunAfterChoiceName(const BrandingRecord& branding, const std::wstring& keyInForce);

// "/brand:<branding.ini> /out:<new program>": true when /brand: is given (out may
// then be empty); the paths without their quotes.
bool BrandArguments(const std::wstring& commandLine, std::wstring& record, std::wstring& out);

}  // namespace app
