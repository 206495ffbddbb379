#include "catalog/ini_parse.h"

namespace catalog {

namespace {

// Length of the character at text[i]. A GBK lead byte takes the next byte only when
// that is a valid trail byte, so a broken pair never swallows a "]" or a line break.
size_t CharLength(std::string_view text, size_t i, IniEncoding encoding) {
    unsigned char c = (unsigned char)text[i];
    if (encoding != IniEncoding::Gbk || c < 0x81 || c == 0xFF || i + 1 >= text.size()) return 1;
    unsigned char t = (unsigned char)text[i + 1];
    return ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFE)) ? 2 : 1;
}

// Upper-cases an ASCII letter; the letters of GBK's two-byte characters are left as
// they are, as the profile functions compare them.
void FoldChar(char* p, size_t length) {
    unsigned char c = (unsigned char)p[0];
    if (length == 1 && c >= 'a' && c <= 'z') p[0] = (char)(c - 'a' + 'A');
}

IniSpan TrimSpan(std::string_view bytes, uint32_t begin, uint32_t end) {
    while (begin < end && IsIniBlank((unsigned char)bytes[begin])) ++begin;
    while (end > begin && IsIniBlank((unsigned char)bytes[end - 1])) --end;
    return {begin, end};
}

void ClassifyLine(const IniDoc& doc, IniLine& line) {
    std::string_view bytes = doc.bytes;
    IniSpan text = TrimSpan(bytes, line.begin, line.end);
    // A line of zero bytes (the end of a file padded with them) is blank too.
    if (bytes.substr(text.begin, text.end - text.begin).find_first_not_of('\0') == std::string_view::npos)
        return;  // Blank
    if (bytes[text.begin] == '[') {
        // The name runs to the last "]"; text after it is ignored, as Windows does.
        size_t close = 0;
        for (size_t i = text.begin + 1; i < text.end; i += CharLength(bytes, i, doc.encoding))
            if (bytes[i] == ']') close = i;
        if (close) {
            line.kind = IniLineKind::Header;
            line.name = TrimSpan(bytes, text.begin + 1, (uint32_t)close);
            return;
        }
    }
    // A comment is split like any line: left out of section reads, it can still be
    // looked up by its key, as with the profile functions.
    line.kind = bytes[text.begin] == ';' ? IniLineKind::Comment : IniLineKind::Entry;
    // "=" is never a GBK trail byte, so the first one found is a real one.
    size_t eq = bytes.substr(text.begin, text.end - text.begin).find('=');
    if (eq == std::string_view::npos) {
        line.name = text;
        return;
    }
    line.hasEquals = true;
    line.name = TrimSpan(bytes, text.begin, text.begin + (uint32_t)eq);
    line.value = TrimSpan(bytes, text.begin + (uint32_t)eq + 1, text.end);
}

}  // namespace

bool IsMultibyteUtf8(std::string_view bytes) {
    bool multibyte = false;
    for (size_t i = 0; i < bytes.size();) {
        unsigned char c = (unsigned char)bytes[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                        : c >= 0xE0 && c <= 0xEF ? 3
                        : c >= 0xF0 && c <= 0xF4 ? 4
                                                 : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        // The second byte's range rules out overlong forms, surrogates and code points
        // past U+10FFFF.
        unsigned char second = (unsigned char)bytes[i + 1];
        unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        if (second < low || second > high) return false;
        for (size_t k = 2; k < length; ++k)
            if (((unsigned char)bytes[i + k] & 0xC0) != 0x80) return false;
        multibyte = true;
        i += length;
    }
    return multibyte;
}

bool IsIniBlank(unsigned char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1A;
}

std::string_view TrimIni(std::string_view text) {
    IniSpan s = TrimSpan(text, 0, (uint32_t)text.size());
    return text.substr(s.begin, s.end - s.begin);
}

std::string FoldIniName(std::string_view name, IniEncoding encoding) {
    std::string out(name);
    for (size_t i = 0; i < out.size();) {
        size_t n = CharLength(out, i, encoding);
        FoldChar(&out[i], n);
        i += n;
    }
    return out;
}

bool SameIniName(std::string_view a, std::string_view b, IniEncoding encoding) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size();) {
        size_t n = CharLength(a, i, encoding);
        if (CharLength(b, i, encoding) != n) return false;
        char x[2] = {a[i], n > 1 ? a[i + 1] : '\0'};
        char y[2] = {b[i], n > 1 ? b[i + 1] : '\0'};
        FoldChar(x, n);
        FoldChar(y, n);
        if (x[0] != y[0] || x[1] != y[1]) return false;
        i += n;
    }
    return true;
}

int ProfileInt(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] <= L' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == L'0') {
        wchar_t p = text[i + 1] | 0x20;
        base = p == L'x' ? 16 : p == L'o' ? 8 : p == L'b' ? 2 : 10;
        if (base != 10) i += 2;
    }
    unsigned value = 0;
    for (; i < text.size(); ++i) {
        wchar_t c = text[i];
        unsigned digit = c >= L'0' && c <= L'9'   ? c - L'0'
                         : c >= L'a' && c <= L'f' ? c - L'a' + 10
                         : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                                  : 99;
        if (digit >= base) break;
        value = value * base + digit;
    }
    // Wraps around past 32 bits as the profile functions do; unsigned, so "-2147483648"
    // negates nothing out of range.
    return (int)(negative ? 0u - value : value);
}

std::string_view StripIniQuotes(std::string_view value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

IniDoc ParseIni(std::string bytes) {
    IniDoc doc;
    doc.bytes = std::move(bytes);
    std::string_view all = doc.bytes;
    uint32_t pos = 0;
    if (all.substr(0, 3) == "\xEF\xBB\xBF") {
        doc.encoding = IniEncoding::Utf8;
        doc.byteOrderMark = true;
        pos = 3;
    } else if (IsMultibyteUtf8(all)) {
        doc.encoding = IniEncoding::Utf8;
    }
    while (pos < all.size()) {
        IniLine line;
        line.begin = pos;
        size_t brk = all.find_first_of("\r\n", pos);
        line.end = (uint32_t)(brk == std::string_view::npos ? all.size() : brk);
        line.next = line.end;
        if (line.next < all.size()) {
            if (all[line.next] == '\r' && line.next + 1 < all.size() && all[line.next + 1] == '\n')
                line.next += 2;
            else
                line.next += 1;
        }
        pos = line.next;
        ClassifyLine(doc, line);
        if (line.kind == IniLineKind::Blank) continue;
        if (line.kind == IniLineKind::Header) {
            if (!doc.sections.empty()) doc.sections.back().end = (uint32_t)doc.lines.size();
            IniSection section;
            section.name = line.name;
            section.header = (uint32_t)doc.lines.size();
            doc.firstByName.emplace(FoldIniName(doc.Text(line.name), doc.encoding),
                                    (uint32_t)doc.sections.size());
            doc.sections.push_back(section);
        } else if (doc.sections.empty()) {
            continue;  // before the first header: outside every section
        }
        doc.lines.push_back(line);
    }
    if (!doc.sections.empty()) doc.sections.back().end = (uint32_t)doc.lines.size();
    return doc;
}

const IniSection* IniDoc::FindSection(std::string_view name) const {
    auto it = firstByName.find(FoldIniName(TrimIni(name), encoding));
    return it == firstByName.end() ? nullptr : &sections[it->second];
}

const IniLine* IniDoc::FindKey(const IniSection& section, std::string_view key) const {
    key = TrimIni(key);
    for (uint32_t i = section.header + 1; i < section.end; ++i) {
        const IniLine& line = lines[i];
        if ((line.kind == IniLineKind::Entry || line.kind == IniLineKind::Comment) &&
            SameIniName(Text(line.name), key, encoding))
            return &line;
    }
    return nullptr;
}

}  // namespace catalog
