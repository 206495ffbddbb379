#include "catalog/ini_reader.h"

#include <windows.h>

#include <algorithm>

#include "sys/gbk.h"
#include "catalog/ini_edit.h"
#include "catalog/ini_file.h"
#include "catalog/ini_parse.h"

namespace catalog {

namespace {

const size_t kValueLimit = 10239;
const int kWinIniDefault = 32767;

bool IsBlank(wchar_t c) {
    return c < 0x80 && IsIniBlank((unsigned char)c);
}

bool HasLineBreak(std::wstring_view text) {
    return text.find_first_of(L"\r\n") != std::wstring_view::npos;
}

// Lines of a section as a profile section read hands them over: the key and value
// trimmed and joined by "=", lines without "=" whole.
std::vector<std::wstring> SectionLines(const IniDoc& doc, const IniSection& section) {
    std::vector<std::wstring> lines;
    for (uint32_t i = section.header + 1; i < section.end; ++i) {
        const IniLine& line = doc.lines[i];
        if (line.kind != IniLineKind::Entry) continue;
        std::string text(doc.Text(line.name));
        if (line.hasEquals) {
            text += '=';
            text += doc.Text(line.value);
        }
        lines.push_back(DecodeIni(text, doc.encoding));
    }
    return lines;
}

// A block of size characters holds the lines, their zeros and a closing zero; what
// does not fit is cut, leaving size - 2 characters, as the profile functions do.
void LimitLines(std::vector<std::wstring>& lines, int size) {
    if (size <= 0) return;
    size_t total = 1;
    for (auto& line : lines) total += line.size() + 1;
    if (total <= (size_t)size) return;
    size_t room = size >= 2 ? (size_t)size - 2 : 0;
    std::vector<std::wstring> kept;
    size_t used = 0;
    for (auto& line : lines) {
        if (used >= room) break;
        kept.push_back(line.substr(0, room - used));
        used += line.size() + 1;
    }
    lines.swap(kept);
}

std::vector<std::wstring> ReadSectionLines(const std::wstring& file, const std::wstring& section, int size) {
    auto doc = LoadIni(IniFullPath(file));
    std::string name;
    const IniSection* found = EncodeIni(section, doc->encoding, name) ? doc->FindSection(name) : nullptr;
    if (!found) return {};
    std::vector<std::wstring> lines = SectionLines(*doc, *found);
    LimitLines(lines, size);
    return lines;
}

// Section names in file order; a repeated name is listed each time, an empty one not.
std::vector<std::wstring> ReadSectionNames(const std::wstring& file, int size) {
    auto doc = LoadIni(IniFullPath(file));
    std::vector<std::wstring> names;
    names.reserve(doc->sections.size());
    for (auto& section : doc->sections)
        if (section.name.end > section.name.begin)
            names.push_back(DecodeIni(doc->Text(section.name), doc->encoding));
    LimitLines(names, size);
    return names;
}

const IniSection* SectionIn(const IniDoc& doc, const std::wstring& section) {
    std::string name;
    return EncodeIni(section, doc.encoding, name) ? doc.FindSection(name) : nullptr;
}

// The line of a key's value, or null. An empty key finds a line "=value", as with the
// profile functions.
const IniLine* ValueLine(const IniDoc& doc, const IniSection* section, std::wstring_view key) {
    std::string k;
    const IniLine* line = section && EncodeIni(key, doc.encoding, k) ? doc.FindKey(*section, k) : nullptr;
    return line && line->hasEquals ? line : nullptr;
}

std::string_view ValueBytes(const IniDoc& doc, const IniLine& line) {
    return StripIniQuotes(doc.Text(line.value));
}

bool FindValueIn(const IniDoc& doc, const IniSection* section, const std::wstring& key, std::wstring& value) {
    const IniLine* line = ValueLine(doc, section, key);
    if (line) value = DecodeIni(ValueBytes(doc, *line), doc.encoding);
    return line != nullptr;
}

bool FindValueIn(const IniDoc& doc, const std::wstring& section, const std::wstring& key,
                 std::wstring& value) {
    return FindValueIn(doc, SectionIn(doc, section), key, value);
}

bool FindValue(const std::wstring& file, const std::wstring& section, const std::wstring& key,
               std::wstring& value) {
    return FindValueIn(*LoadIni(IniFullPath(file)), section, key, value);
}

size_t LeadingCodes(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] >= 1 && text[i] <= 32) ++i;
    return i;
}

std::wstring SkipBlanks(const std::wstring& text) {
    return text.substr(LeadingCodes(text));
}

// Nothing but codes 1 to 32: such a name reads nothing. Asked for every value read,
// so it makes no copy.
bool OnlyCodes(std::wstring_view text) {
    return LeadingCodes(text) == text.size();
}

std::wstring ProfileDefault(const std::wstring& text);

// ReadValue's rules over one parse, in the section found for its name. The skip of
// blanks decides only whether to read: the names are looked up as given, with the
// blanks the profile functions trim, so a section listed as "\x01名" reads.
std::wstring ValueIn(const IniDoc& doc, const IniSection* section, const std::wstring& key,
                     const std::wstring& defaultText) {
    if (OnlyCodes(key)) return {};
    std::wstring value;
    if (!FindValueIn(doc, section, key, value)) value = ProfileDefault(defaultText);
    if (value.size() > kValueLimit) value.resize(kValueLimit);
    return value;
}

std::wstring JoinBlock(const std::vector<std::wstring>& lines) {
    std::wstring block;
    for (auto& line : lines) {
        block += line;
        block += L'\0';
    }
    return block;
}

int SplitPairs(const std::vector<std::wstring>& lines, std::vector<std::wstring>& keys,
               std::vector<std::wstring>& values) {
    keys.clear();
    values.clear();
    for (auto& line : lines) {
        size_t eq = line.find(L'=');
        keys.push_back(eq == std::wstring::npos ? std::wstring() : line.substr(0, eq));
        values.push_back(eq == std::wstring::npos ? line : line.substr(eq + 1));
    }
    return (int)lines.size();
}

// A default answers as a value would: trailing spaces (not the first character) go,
// then one pair of surrounding quotes, as the profile functions treat a default.
std::wstring ProfileDefault(const std::wstring& text) {
    size_t end = text.size();
    while (end > 1 && text[end - 1] == L' ') --end;
    std::wstring_view value(text.data(), end);
    if (value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return std::wstring(value);
}

// Blanks at the ends of a name, as reads trim them: tab, line breaks, ^Z, space. Writes
// trim the same, so a name written is a name found.
std::wstring TrimName(const std::wstring& name) {
    size_t b = 0, e = name.size();
    while (b < e && IsBlank(name[b])) ++b;
    while (e > b && IsBlank(name[e - 1])) --e;
    return name.substr(b, e - b);
}

// Names and values that would not read back as written are refused rather than
// written: a line break would split the line, and a key with "=" or one that reads
// as a comment or a header would be another line altogether.
bool WritableSection(const std::wstring& section) {
    std::wstring name = TrimName(section);
    return !name.empty() && !HasLineBreak(name);
}

// An empty key is written as a line "=value", which an empty key reads back.
bool WritableKey(const std::wstring& key) {
    std::wstring name = TrimName(key);
    return !HasLineBreak(name) && name.find(L'=') == std::wstring::npos &&
           (name.empty() || (name[0] != L';' && name[0] != L'['));
}

// Blanks at the ends of a value, or a pair of quotes around it, are removed on
// reading; such a value is written within quotes so that it reads back whole.
std::wstring ValueForFile(const std::wstring& value) {
    if (value.empty()) return value;
    bool blankEnds = IsBlank(value.front()) || IsBlank(value.back());
    bool quoted = value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0];
    return blankEnds || quoted ? L"\"" + value + L"\"" : value;
}

// Lines of a data block for a section write; false for one that would break the file.
bool DataLines(std::wstring_view data, std::vector<std::wstring>& lines) {
    for (auto& line : SplitIniBlock(data)) {
        if (line.empty()) break;  // the extra zero that ends the data
        std::wstring text = TrimName(line);
        if (HasLineBreak(line) || (!text.empty() && text[0] == L'[' && text.find(L']') != std::wstring::npos))
            return false;
        lines.push_back(line);
    }
    return true;
}

std::vector<std::wstring> WinIniLines(const std::wstring& section, int size) {
    int n = size > 0 ? size : kWinIniDefault;
    for (;;) {
        std::vector<wchar_t> buffer(n + 1, L'\0');
        DWORD got = GetProfileSectionW(section.c_str(), buffer.data(), n);
        // Without a size given, a block that filled the buffer is read again, larger.
        if (size <= 0 && got + 2 >= (DWORD)n && n < (1 << 24)) {
            n *= 2;
            continue;
        }
        return SplitIniBlock(std::wstring_view(buffer.data(), got));
    }
}

}  // namespace

bool IniReader::WriteSection(const std::wstring& file, const std::wstring& section, std::wstring_view data) {
    std::vector<std::wstring> lines;
    if (!WritableSection(section) || !DataLines(data, lines)) return false;
    return EditIni(IniFullPath(file), [&](const IniDoc& doc, std::string& out) {
        std::string name;
        std::vector<std::string> encoded(lines.size());
        if (!EncodeIni(TrimName(section), doc.encoding, name)) return false;
        for (size_t i = 0; i < lines.size(); ++i)
            if (!EncodeIni(lines[i], doc.encoding, encoded[i])) return false;
        out = IniReplaceSection(doc, name, encoded);
        return true;
    });
}

std::wstring IniReader::ReadSection(const std::wstring& file, const std::wstring& section, int bufferSize) {
    return JoinBlock(ReadSectionLines(file, section, bufferSize));
}

int IniReader::GetSectionNames(const std::wstring& file, std::vector<std::wstring>& names, int bufferSize) {
    names = ReadSectionNames(file, bufferSize);
    return (int)names.size();
}

int IniReader::CountSections(const std::wstring& file, int bufferSize) {
    return (int)ReadSectionNames(file, bufferSize).size();
}

bool IniReader::DeleteSection(const std::wstring& file, const std::wstring& section) {
    return EditIni(IniFullPath(file), [&](const IniDoc& doc, std::string& out) {
        std::string name;
        out = EncodeIni(section, doc.encoding, name) ? IniRemoveSection(doc, name) : doc.bytes;
        return true;
    });
}

std::wstring IniReader::ReadString(const std::wstring& file, const std::wstring& section,
                                   const std::wstring& key, const std::wstring& defaultText, int bufferSize) {
    std::wstring value;
    if (!FindValue(file, section, key, value)) value = ProfileDefault(defaultText);
    if (bufferSize > 0 && value.size() >= (size_t)bufferSize) value.resize((size_t)bufferSize - 1);
    return value;
}

bool IniReader::WriteString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                            const std::wstring& value) {
    if (!WritableSection(section) || !WritableKey(key) || HasLineBreak(value)) return false;
    return EditIni(IniFullPath(file), [&](const IniDoc& doc, std::string& out) {
        std::string s, k, v;
        if (!EncodeIni(TrimName(section), doc.encoding, s) || !EncodeIni(TrimName(key), doc.encoding, k) ||
            !EncodeIni(ValueForFile(value), doc.encoding, v))
            return false;
        out = IniSetEntry(doc, s, k, v);
        return true;
    });
}

bool IniReader::DeleteKey(const std::wstring& file, const std::wstring& section, const std::wstring& key) {
    return EditIni(IniFullPath(file), [&](const IniDoc& doc, std::string& out) {
        std::string s, k;
        bool known = EncodeIni(section, doc.encoding, s) && EncodeIni(key, doc.encoding, k);
        out = known ? IniRemoveEntry(doc, s, k) : doc.bytes;
        return true;
    });
}

int IniReader::ReadSectionPairs(const std::wstring& file, const std::wstring& section,
                                std::vector<std::wstring>& keys, std::vector<std::wstring>& values,
                                int bufferSize) {
    return SplitPairs(ReadSectionLines(file, section, bufferSize), keys, values);
}

int IniReader::CountSectionLines(const std::wstring& file, const std::wstring& section, int bufferSize) {
    return (int)ReadSectionLines(file, section, bufferSize).size();
}

int IniReader::ReadInt(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                       int defaultValue) {
    std::wstring value;
    if (!FindValue(file, section, key, value) || value.empty()) return defaultValue;
    return ProfileInt(value);
}

bool IniReader::WriteStruct(const std::wstring& file, const std::wstring& key, const std::wstring& section,
                            std::string_view data) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring text;
    unsigned sum = 0;
    for (unsigned char b : data) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
        sum += b;
    }
    text += kHex[(sum >> 4) & 15];
    text += kHex[sum & 15];
    return WriteString(file, section, key, text);
}

std::string IniReader::ReadStruct(const std::wstring& file, const std::wstring& key,
                                  const std::wstring& section, int size) {
    std::wstring text;
    if (size < 0 || !FindValue(file, section, key, text) || text.size() != 2 * ((size_t)size + 1)) return {};
    auto nibble = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9') return c - L'0';
        c |= 0x20;
        return c >= L'a' && c <= L'f' ? c - L'a' + 10 : -1;
    };
    std::string data;
    unsigned sum = 0;
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return {};
        data += (char)(hi * 16 + lo);
    }
    unsigned char check = (unsigned char)data.back();
    data.pop_back();
    for (unsigned char b : data) sum += b;
    return (unsigned char)sum == check ? data : std::string();
}

bool IniReader::WriteWinIniSection(const std::wstring& section, std::wstring_view data) {
    std::vector<std::wstring> lines;
    if (!DataLines(data, lines)) return false;
    std::wstring block = JoinBlock(lines) + L'\0';
    return WriteProfileSectionW(section.c_str(), block.c_str()) != FALSE;
}

std::wstring IniReader::ReadWinIniSection(const std::wstring& section, int bufferSize) {
    return JoinBlock(WinIniLines(section, bufferSize));
}

int IniReader::ReadWinIniSectionPairs(const std::wstring& section, std::vector<std::wstring>& keys,
                                      std::vector<std::wstring>& values, int bufferSize) {
    return SplitPairs(WinIniLines(section, bufferSize), keys, values);
}

int IniReader::CountWinIniSectionLines(const std::wstring& section, int bufferSize) {
    return (int)WinIniLines(section, bufferSize).size();
}

std::wstring IniReader::ReadWinIniString(const std::wstring& section, const std::wstring& key,
                                         const std::wstring& defaultText) {
    wchar_t buffer[256] = {};
    DWORD n = GetProfileStringW(section.c_str(), key.c_str(), defaultText.c_str(), buffer, 256);
    return std::wstring(buffer, n < 256 ? n : 255);
}

bool IniReader::WriteWinIniString(const std::wstring& section, const std::wstring& key,
                                  const std::wstring& value) {
    return WriteProfileStringW(section.c_str(), key.c_str(), value.c_str()) != FALSE;
}

int IniReader::ReadWinIniInt(const std::wstring& section, const std::wstring& key, int defaultValue) {
    return (int)GetProfileIntW(section.c_str(), key.c_str(), defaultValue);
}

std::wstring ReadValue(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                       const std::wstring& defaultText) {
    std::wstring f = SkipBlanks(file);
    if (f.empty() || OnlyCodes(section) || OnlyCodes(key)) return {};
    auto doc = LoadIni(IniFullPath(f));
    return ValueIn(*doc, SectionIn(*doc, section), key, defaultText);
}

std::wstring ReadValueIn(const IniDoc& doc, const std::wstring& section, const std::wstring& key) {
    if (OnlyCodes(section) || OnlyCodes(key)) return {};
    return ValueIn(doc, SectionIn(doc, section), key, std::wstring());
}

IniSnapshot::IniSnapshot(const std::wstring& file) : doc_(LoadIni(IniFullPath(SkipBlanks(file)))) {}

IniSnapshot::IniSnapshot(std::shared_ptr<const IniDoc> doc)
    : doc_(doc ? std::move(doc) : std::make_shared<const IniDoc>()) {}

std::wstring SectionNameIn(const IniDoc& doc, size_t index) {
    if (index >= doc.sections.size()) return {};
    return DecodeIni(doc.Text(doc.sections[index].name), doc.encoding);
}

std::vector<std::wstring> IniSnapshot::SectionNames() const {
    std::vector<std::wstring> names;
    names.reserve(doc_->sections.size());
    for (auto& section : doc_->sections)
        if (section.name.end > section.name.begin)
            names.push_back(DecodeIni(doc_->Text(section.name), doc_->encoding));
    return names;
}

std::vector<std::wstring> IniSnapshot::SectionValues(const std::wstring& section) const {
    std::string name;
    const IniSection* found = EncodeIni(section, doc_->encoding, name) ? doc_->FindSection(name) : nullptr;
    std::vector<std::wstring> keys, values;
    if (found) SplitPairs(SectionLines(*doc_, *found), keys, values);
    return values;
}

std::wstring_view IniSnapshot::Value(const std::wstring& section, std::wstring_view key) const {
    if (section != lastName_) {  // a row reads several values of one item in turn
        lastName_ = section;
        lastSection_ = OnlyCodes(section) ? nullptr : SectionIn(*doc_, section);
    }
    // As ValueIn with an empty default: a missing value and an empty one read alike.
    const IniLine* line = OnlyCodes(key) ? nullptr : ValueLine(*doc_, lastSection_, key);
    if (!line) return {};
    std::string_view bytes = ValueBytes(*doc_, *line);
    wchar_t* text = Room(bytes.size());
    size_t length = DecodeIni(bytes, doc_->encoding, text);
    blockUsed_ += length;
    return std::wstring_view(text, std::min(length, kValueLimit));
}

void IniSnapshot::ForgetValues() {
    if (blocks_.size() > 1) blocks_.erase(blocks_.begin(), blocks_.end() - 1);
    blockUsed_ = 0;
}

// Room for that many characters at the end of the last block, in a new block when it
// has too little; the caller adds what it wrote to blockUsed_.
wchar_t* IniSnapshot::Room(size_t characters) const {
    const size_t kBlock = 64 * 1024;
    if (blocks_.empty() || blockSize_ - blockUsed_ < characters) {
        blockSize_ = std::max(kBlock, characters);
        blocks_.push_back(std::make_unique<wchar_t[]>(blockSize_));
        blockUsed_ = 0;
    }
    return blocks_.back().get() + blockUsed_;
}

std::vector<std::wstring> SplitIniBlock(std::wstring_view block) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < block.size()) {
        size_t zero = block.find(L'\0', start);
        if (zero == std::wstring_view::npos) zero = block.size();
        lines.emplace_back(block.substr(start, zero - start));
        start = zero + 1;
    }
    return lines;
}

}  // namespace catalog
