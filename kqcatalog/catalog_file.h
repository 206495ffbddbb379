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

// The addresses of an address key: its own and its backups (<key>_2 to <key>_9), trimmed,
// with the key each was read from.
struct Address {
    std::wstring key, url;
};
std::vector<Address> AddressesOf(const catalog::IniDoc& doc, const catalog::IniSection& section,
                                 const wchar_t* addressKey);

// The file in a folder of the files that stands for an address key's file: <folder>\<File>
// when it is the item's only address key, else the name its address ends in. Empty, with
// the reason in why, when there is none.
std::wstring FolderFileOf(const catalog::IniDoc& doc, const catalog::IniSection& section,
                          const wchar_t* addressKey, const std::wstring& folder, std::wstring& why);

// Line numbers of a file's bytes, counting line breaks as the parse does (CR LF, CR, LF).
class LineNumbers {
public:
    explicit LineNumbers(const std::string& bytes);
    unsigned At(uint32_t offset) const;  // 1 for the first line

private:
    std::vector<uint32_t> starts_;
};

// The line of a key in a section, or of the section's header when the key is not there.
unsigned KeyLine(const catalog::IniDoc& doc, const LineNumbers& lines, const catalog::IniSection& section,
                 const wchar_t* key);

// An edit of a catalog that only adds ASCII lines can still change how the program
// reads the rest of it: GBK text that becomes valid UTF-8 (or the reverse). Empty when
// after is read as before was (or is ASCII alone); otherwise why the edit is refused.
std::wstring EncodingChange(const catalog::IniDoc& before, const std::string& after);

// The digest and size of a file: of the download at an address, or of a file on the disk.
struct Measured {
    std::string sha256;  // lower-case hexadecimal
    unsigned long long bytes = 0;
    std::wstring version;  // what the file's version resource says; empty without one
};
// Empty when measured; otherwise why not. A program's version is read from a copy of
// the download kept for the purpose (one that starts as a program does) and deleted.
std::wstring MeasureAddress(const std::wstring& url, Measured& out);
std::wstring MeasureFile(const std::wstring& path, Measured& out);

// The version a file's version resource gives, as the installed copy usually reports it:
// the ProductVersion text (of its first translation), else the FileVersion text, else
// the fixed product version's four numbers; "1, 2, 3, 0" is read as 1.2.3.0. Empty
// when the file has none.
std::wstring FileVersionOf(const std::wstring& path);

}  // namespace tool
