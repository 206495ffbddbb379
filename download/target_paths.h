// Paths of a download: the parts of the target path the downloader is given, and
// the check that a catalog's File value names a file inside the download directory.
#pragma once
#include <string>
#include <string_view>

namespace download {

// The last component of path ("\", "/" and ":" separate; a trailing separator
// belongs to the component). Empty when that component ends with "\". Without
// keepExtension the extension (from its last dot) is cut off.
std::wstring FileNameOfPath(std::wstring_view path, bool keepExtension);

// The name the downloader saves as: the file name of path with its double quotes removed.
std::wstring OutputFileName(std::wstring_view path);

// The path up to and with its last "\", after one trailing "\" is dropped:
// D:\ZEZurarozu\Win10.iso gives D:\ZEZurarozu\. Empty when there is no "\".
std::wstring DirectoryOfPath(std::wstring_view path);

// A File value keeps the download inside the download directory: a relative path
// of plain names (sub-folders allowed) with no drive, no ":", no leading "\" or "/",
// no "." or ".." parts, no name that Windows would change or treat as a device.
bool IsConfinedFileValue(std::wstring_view file);

// Where the downloader writes until the file is complete and checked: the target
// with ".part" after its name; aria2c keeps its own control file beside it.
std::wstring PartialPath(std::wstring_view target);
std::wstring ControlFilePath(std::wstring_view partial);
// Where the program records what the partial file came from (download/transfer_record.h).
std::wstring RecordPath(std::wstring_view partial);

// file in directory (sys::JoinPath), with "/" in file written as "\".
std::wstring TargetPath(std::wstring_view directory, std::wstring_view file);

}  // namespace download
