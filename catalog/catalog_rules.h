// Rules of the catalog that need no window: the start-up password, the item
// pictures, the item rows' texts and where an item's picture file may live.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "catalog/http_body.h"

namespace catalog {

// The address used when neither a branding record nor the command line gives one.
extern const wchar_t kDefaultCatalogAddress[];

// stored may list several passwords separated by "|"; letter case does not matter.
bool CheckStartupPassword(const std::wstring& stored, const std::wstring& entered);

// Which of the program's own pictures an item's Icon value names.
enum class BuiltInPicture { Win7, WinXp, Win10, Win11, Info, Default };
BuiltInPicture BuiltInPictureFor(const std::wstring& icon);

// Reads one key of the item's catalog section.
using KeyReader = std::function<std::wstring(const wchar_t* key)>;

// Whether the item has any download address (SoftUrl, x64SoftUrl, x86SoftUrl, NT5SoftUrl).
bool HasDownloadAddress(const KeyReader& read);

// The two-line description of a row in the single-download list: describe, then the
// update date and size the item gives, or, without a download address, describe1.
std::wstring RowDescription(const KeyReader& read, bool hasAddress);

// Search: letters folded to one case, so "WIN" finds "Win" and "ｗｉｎ" (Latin, Greek and
// Cyrillic letters; full-width letters, digits and signs as their ASCII forms; other
// characters stay as they are).
std::wstring FoldForSearch(std::wstring_view text);

// The search text as it is matched: blanks at both ends removed, folded. Empty: no search.
std::wstring SearchKey(const std::wstring& typed);

// A search (its SearchKey, not empty) finds the item when its title, describe or describe1
// holds it.
bool MatchesSearch(const std::wstring& key, std::wstring_view title, std::wstring_view describe,
                   std::wstring_view describe1);

// The item's picture file in the work directory: title + ".ico". Empty when the title
// would name a file elsewhere (a path, a drive, ".."), a device ("NUL", "LPT1") or no
// valid file name at all.
std::wstring IconFilePath(const std::wstring& workDirectory, const std::wstring& title);

// Why the catalog did not load, as the loading panel says it under the fetch-failed
// text: the fetch's failure (status is the answer's, error the system's), or, when
// the fetch brought a body (None), that it is no catalog.
std::wstring FetchFailureText(FetchFailure failure, unsigned status, unsigned long error);

}  // namespace catalog
