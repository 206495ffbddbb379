// INI text as the Windows profile functions see it, parsed from the raw bytes of a
// file. Names are matched in the file's own bytes and values stay bytes until a
// caller converts them, so a write can splice lines and leave every other byte of
// the file as it was. No windows.h here: this is plain byte work.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace catalog {

// Catalogs, branding.ini and config.ini are GBK, unless they are UTF-8 as Notepad
// saves them: a file that starts with a UTF-8 byte-order mark, or whose bytes are all
// valid UTF-8 with at least one character beyond ASCII, is read as UTF-8.
enum class IniEncoding { Gbk, Utf8 };

// The bytes are valid UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF)
// and hold at least one character of more than one byte.
bool IsMultibyteUtf8(std::string_view bytes);

struct IniSpan {
    uint32_t begin = 0;
    uint32_t end = 0;
};

enum class IniLineKind : uint8_t { Blank, Comment, Header, Entry };

// One physical line of the file that carries something: a header, or an entry or
// comment within a section. Blank lines and the lines before the first header are
// not kept (no read or edit looks at them), so a file padded with millions of empty
// lines costs no more memory than its bytes.
struct IniLine {
    uint32_t begin = 0;  // first byte
    uint32_t end = 0;    // end of the text, before the line break
    uint32_t next = 0;   // first byte of the following line
    IniLineKind kind = IniLineKind::Blank;
    bool hasEquals = false;
    // Header: the name between the brackets. Entry and Comment: the key, or the whole
    // line when it has no "=", and the value after the first "=".
    IniSpan name;
    IniSpan value;
};

// A [name] header and the kept lines up to the next header.
struct IniSection {
    IniSpan name;
    uint32_t header = 0;  // index of the header line in IniDoc::lines
    uint32_t end = 0;     // index of the next section's header, or the number of lines
};

struct IniDoc {
    std::string bytes;
    IniEncoding encoding = IniEncoding::Gbk;
    bool byteOrderMark = false;        // the first three bytes are UTF-8's mark
    std::vector<IniLine> lines;        // the kept lines, in file order
    std::vector<IniSection> sections;  // in file order, repeated names included

    std::string_view Text(IniSpan span) const {
        return std::string_view(bytes).substr(span.begin, span.end - span.begin);
    }
    // First section of that name, or null; the name is in the file's encoding.
    const IniSection* FindSection(std::string_view name) const;
    // First entry line of that key within the section, or null.
    const IniLine* FindKey(const IniSection& section, std::string_view key) const;

    std::unordered_map<std::string, uint32_t> firstByName;  // folded name -> index in sections
};

IniDoc ParseIni(std::string bytes);

// Blanks as the profile functions trim them: tab, line breaks, ^Z and space.
bool IsIniBlank(unsigned char c);
std::string_view TrimIni(std::string_view text);

// The name with its ASCII letters upper-cased: names match without regard to case.
std::string FoldIniName(std::string_view name, IniEncoding encoding);
bool SameIniName(std::string_view a, std::string_view b, IniEncoding encoding);

// A value as GetPrivateProfileInt reads it: blanks, a sign, an optional 0x, 0o or 0b
// prefix, then digits up to the first other character, wrapping around past 32 bits.
int ProfileInt(std::wstring_view text);

// A value without one pair of surrounding quotes (both " or both ').
std::string_view StripIniQuotes(std::string_view value);

}  // namespace catalog
