// Rules of the catalog that need no window: the start-up password, the item
// pictures, the item rows' texts and where an item's picture file may live.
#pragma once
#include <functional>
#include <string>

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

// The multi-task list leaves out information rows: Icon (or, without one, ICONUrl) "Info".
bool ListedInMultiTaskMode(const KeyReader& read);

// The two-line description of a row in the single-download list: describe, then the
// update date and size the item gives, or, without a download address, describe1.
std::wstring RowDescription(const KeyReader& read, bool hasAddress);

// Lowers the letters of a text in place: the system's case mapping in the program
// (sys::LowerLetters), handed in so that these rules need no windows.h.
using LowerLettersFunction = void (*)(std::wstring& text);

// The item's picture file in the work directory: title + ".ico". Empty when the title
// would name a file elsewhere (a path, a drive, ".."), a device ("NUL", "LPT1") or no
// valid file name at all.
std::wstring IconFilePath(const std::wstring& workDirectory, const std::wstring& title);

// Why the catalog did not load, as the loading panel says it under the fetch-failed
// text: the fetch's failure (status is the answer's, error the system's), or, when
// the fetch brought a body (None), that it is no catalog.
std::wstring FetchFailureText(FetchFailure failure, unsigned status, unsigned long error);

}  // namespace catalog
