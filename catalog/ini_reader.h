// Reads and writes INI files (the catalog copy, config.ini) with the semantics of the
// Windows profile functions, from the program's own parse of the GBK text; the
// WinIni operations go to WIN.INI through the profile functions themselves.
//
// Conventions:
// - A buffer size of 0 or less means "all of it": nothing is cut off. A positive size
//   limits as the profile functions do (a block to size - 2 characters, a string to
//   size - 1).
// - Blocks are zero-terminated lines, each line "key=value" or a line without "=";
//   blank lines and ";" comments are left out.
// - Key and value of a line: split at the first "="; without one, the key is empty
//   and the value is the whole line.
// - Names lose the blanks at their ends (tab, line breaks, ^Z, space) on reads and
//   writes alike; an empty key names a line "=value".
// - A default comes back as a value would: trailing spaces and surrounding quotes go.
// - Output arrays are emptied first. Writes answer success; failures are not raised.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/ini_parse.h"

namespace catalog {

class IniReader {
public:
    bool WriteSection(const std::wstring& file, const std::wstring& section, std::wstring_view data);
    std::wstring ReadSection(const std::wstring& file, const std::wstring& section, int bufferSize = 0);
    int GetSectionNames(const std::wstring& file, std::vector<std::wstring>& names, int bufferSize = 0);
    int CountSections(const std::wstring& file, int bufferSize = 0);
    bool DeleteSection(const std::wstring& file, const std::wstring& section);
    std::wstring ReadString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                            const std::wstring& defaultText, int bufferSize = 0);
    bool WriteString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                     const std::wstring& value);
    bool DeleteKey(const std::wstring& file, const std::wstring& section, const std::wstring& key);
    int ReadSectionPairs(const std::wstring& file, const std::wstring& section,
                         std::vector<std::wstring>& keys, std::vector<std::wstring>& values,
                         int bufferSize = 0);
    int CountSectionLines(const std::wstring& file, const std::wstring& section, int bufferSize = 0);
    int ReadInt(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                int defaultValue);
    // Bytes as hex digits followed by a checksum byte, readable by GetPrivateProfileStruct.
    bool WriteStruct(const std::wstring& file, const std::wstring& key, const std::wstring& section,
                     std::string_view data);
    // Empty when the key is missing, the length differs or the checksum is wrong.
    std::string ReadStruct(const std::wstring& file, const std::wstring& key, const std::wstring& section,
                           int size);
    void Reserved() {}
    bool WriteWinIniSection(const std::wstring& section, std::wstring_view data);
    std::wstring ReadWinIniSection(const std::wstring& section, int bufferSize = 0);
    int ReadWinIniSectionPairs(const std::wstring& section, std::vector<std::wstring>& keys,
                               std::vector<std::wstring>& values, int bufferSize = 0);
    int CountWinIniSectionLines(const std::wstring& section, int bufferSize = 0);
    std::wstring ReadWinIniString(const std::wstring& section, const std::wstring& key,
                                  const std::wstring& defaultText);
    bool WriteWinIniString(const std::wstring& section, const std::wstring& key, const std::wstring& value);
    int ReadWinIniInt(const std::wstring& section, const std::wstring& key, int defaultValue);
};

// One value, read from the file at each call. When file, section or key is empty
// after its leading codes 1 to 32, the answer is empty without reading. A value is
// cut after 10239 characters.
std::wstring ReadValue(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                       const std::wstring& defaultText = std::wstring());

// ReadValue's rules over text already parsed (a record the program carries, say).
std::wstring ReadValueIn(const IniDoc& doc, const std::wstring& section, const std::wstring& key);

// The name of the section at that place of the document (IniDoc::sections), as
// SectionNames gives it; empty for a header without a name.
std::wstring SectionNameIn(const IniDoc& doc, size_t index);

// Many values of one file with one look at it: the file as it is now, read with the
// rules of ReadValue (a population reads thousands of values; a file changed later is
// seen by the next snapshot). One thread's: it remembers the section it read last.
class IniSnapshot {
public:
    explicit IniSnapshot(const std::wstring& file);
    // Text parsed already (the catalog a window holds in memory).
    explicit IniSnapshot(std::shared_ptr<const IniDoc> doc);
    // Section names in file order, as GetSectionNames lists them.
    std::vector<std::wstring> SectionNames() const;
    // The values of a section's lines, as ReadSectionPairs hands them over.
    std::vector<std::wstring> SectionValues(const std::wstring& section) const;
    // The text stays valid while the snapshot lives: a read copies nothing but the
    // value's characters, which the caller copies only if it keeps them.
    std::wstring_view Value(const std::wstring& section, std::wstring_view key) const;
    // The values read so far are no longer needed: their room serves the next reads (a
    // long list reads each row's values once, and keeps copies of what it shows).
    void ForgetValues();

private:
    wchar_t* Room(size_t characters) const;

    std::shared_ptr<const IniDoc> doc_;
    mutable std::wstring lastName_;  // the section looked up last, and what was found
    mutable const IniSection* lastSection_ = nullptr;
    // The values read, in blocks that never move.
    mutable std::vector<std::unique_ptr<wchar_t[]>> blocks_;
    mutable size_t blockSize_ = 0, blockUsed_ = 0;
};

// The lines of a block (zero-terminated lines); a zero at the end gives no empty line.
std::vector<std::wstring> SplitIniBlock(std::wstring_view block);

}  // namespace catalog
