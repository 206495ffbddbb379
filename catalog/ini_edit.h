// Edits of INI text made on the file's bytes: only the lines concerned change, and
// every other byte (comments, blank lines, line breaks, text that is not valid GBK)
// stays as it was. Names and values come in the file's own encoding.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "catalog/ini_parse.h"

namespace catalog {

// Sets key=value in the first section of that name; adds the key at the end of the
// section, or the section at the end of the file, when missing.
std::string IniSetEntry(const IniDoc& doc, std::string_view section, std::string_view key,
                        std::string_view value);

// Many IniSetEntry edits made in one pass over the bytes (a catalog of thousands of
// items is not copied once per edit). Each section's key is set once.
struct IniEntryEdit {
    std::string section, key, value;
};
std::string IniSetEntries(const IniDoc& doc, const std::vector<IniEntryEdit>& edits);

// Removes the first line of that key in the first section of that name.
std::string IniRemoveEntry(const IniDoc& doc, std::string_view section, std::string_view key);

// Removes every section of that name, header and lines.
std::string IniRemoveSection(const IniDoc& doc, std::string_view section);

// Puts the given lines in place of the lines of the first section of that name
// (blank lines that part it from the next section stay); adds the section when missing.
std::string IniReplaceSection(const IniDoc& doc, std::string_view section,
                              const std::vector<std::string>& lines);

}  // namespace catalog
