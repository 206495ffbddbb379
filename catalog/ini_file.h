// INI files on disk for the profile reads and writes. A file is parsed once and the
// parse is kept until the file changes: every read still looks at the file (its size
// and last-write time), so an edit made meanwhile is seen, but a catalog of
// thousands of items is not parsed again for each of its values.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "catalog/ini_parse.h"

namespace catalog {

// The path as the profile functions resolve it: a bare file name lies in the
// Windows folder, anything else is made a full path.
std::wstring IniFullPath(const std::wstring& file);

// The parsed file, current as of this call; an empty one when it cannot be read.
// Safe to call from several threads.
std::shared_ptr<const IniDoc> LoadIni(const std::wstring& fullPath);

// Reads the file afresh, lets edit turn its parse into new bytes and writes those
// back through a temporary file, so a failed write leaves the old file whole. Edits
// are serialised. False when edit refuses or the file cannot be written.
bool EditIni(const std::wstring& fullPath, const std::function<bool(const IniDoc&, std::string& out)>& edit);

std::wstring DecodeIni(std::string_view bytes, IniEncoding encoding);
// The same into out, which has room for bytes.size() characters; answers the
// characters written.
size_t DecodeIni(std::string_view bytes, IniEncoding encoding, wchar_t* out);
// False when a character has no form in the file's encoding (so nothing is written
// as "?").
bool EncodeIni(std::wstring_view text, IniEncoding encoding, std::string& out);

}  // namespace catalog
