// The catalog as the tool reads it: the same bytes and the same parse the program
// takes, from a file or from its address.
#pragma once
#include <string>
#include <vector>

#include "catalog/ini_parse.h"

namespace tool {

// Reads a file, or fetches an http, https or ftp address, as the program does. Empty
// when read; otherwise why not, tooLarge telling a catalog the program would refuse for
// its size from one that could not be read.
std::wstring ReadSource(const std::wstring& where, std::string& bytes, bool* tooLarge = nullptr);

// A catalog file on the disk, read whole for a command that rewrites it. False (with
// the reason on standard error) when it is not there or cannot be read.
bool ReadCatalogFile(const std::wstring& path, std::string& bytes);

// Replaces the file with the bytes (through a new file beside it). Empty when done.
std::wstring WriteWhole(const std::wstring& path, const std::string& bytes);

// Text of the file's own encoding, as the program reads it.
std::wstring Decoded(const catalog::IniDoc& doc, catalog::IniSpan span);

// The item sections, first of each name, in file order: every section but Config and Type.
std::vector<const catalog::IniSection*> ItemSections(const catalog::IniDoc& doc);

// A key of a section as the program reads it (first line of that key, trimmed, quotes off).
std::wstring Read(const catalog::IniDoc& doc, const catalog::IniSection& section, const wchar_t* key);

// The address keys in the order the program falls back through them.
extern const wchar_t* const kAddressKeys[4];

// The digest and size of a file: of the download at an address, or of a file on the disk.
struct Measured {
    std::string sha256;  // lower-case hexadecimal
    unsigned long long bytes = 0;
};
// Empty when measured; otherwise why not.
std::wstring MeasureAddress(const std::wstring& url, Measured& out);
std::wstring MeasureFile(const std::wstring& path, Measured& out);

}  // namespace tool
