// INI text: the parse keeps every line that carries something and never reads past
// its input; names match as they fold; an edit changes its own lines only and reads
// back as written; many edits in one pass are the same edits in turn.
#include <algorithm>

#include "catalog/ini_edit.h"
#include "catalog/ini_parse.h"
#include "fuzz/fuzz_input.h"

using namespace catalog;

namespace {

bool Inside(IniSpan span, const IniLine& line) {
    return line.begin <= span.begin && span.begin <= span.end && span.end <= line.end;
}

// The physical lines of the text, each as [begin, end) and the start of the next.
struct PhysicalLine {
    size_t begin, end, next;
};
std::vector<PhysicalLine> PhysicalLines(std::string_view bytes, size_t pos) {
    std::vector<PhysicalLine> lines;
    while (pos < bytes.size()) {
        size_t end = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
        size_t next = end == bytes.size() ? end : end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

// The kept lines are physical lines, in order; every line left out is blank or lies
// before the first header.
void CheckParse(const IniDoc& doc) {
    std::vector<PhysicalLine> physical = PhysicalLines(doc.bytes, doc.byteOrderMark ? 3 : 0);
    size_t kept = 0;
    for (const PhysicalLine& p : physical) {
        std::string_view text = std::string_view(doc.bytes).substr(p.begin, p.end - p.begin);
        if (kept < doc.lines.size() && doc.lines[kept].begin == p.begin) {
            const IniLine& line = doc.lines[kept++];
            FUZZ_CHECK(line.end == p.end && line.next == p.next && line.kind != IniLineKind::Blank);
            FUZZ_CHECK(Inside(line.name, line));
            if (line.hasEquals) FUZZ_CHECK(Inside(line.value, line));
            continue;
        }
        bool blank = TrimIni(text).find_first_not_of('\0') == std::string_view::npos;
        bool beforeSections = doc.sections.empty() || p.begin < doc.lines[doc.sections[0].header].begin;
        FUZZ_CHECK(blank || beforeSections);
    }
    FUZZ_CHECK(kept == doc.lines.size());
    FUZZ_CHECK(doc.sections.empty() || doc.sections[0].header == 0);
    for (size_t i = 0; i < doc.sections.size(); ++i) {
        const IniSection& s = doc.sections[i];
        FUZZ_CHECK(doc.lines[s.header].kind == IniLineKind::Header && s.end > s.header);
        FUZZ_CHECK(s.end == (i + 1 < doc.sections.size() ? doc.sections[i + 1].header : doc.lines.size()));
        const IniSection* first = doc.FindSection(doc.Text(s.name));
        FUZZ_CHECK(first && first <= &s &&
                   SameIniName(doc.Text(first->name), doc.Text(s.name), doc.encoding));
        for (const IniSection* t = doc.sections.data(); t < first; ++t)
            FUZZ_CHECK(!SameIniName(doc.Text(t->name), doc.Text(s.name), doc.encoding));
    }
}

void CheckNamesFold(std::string_view a, std::string_view b, IniEncoding encoding) {
    FUZZ_CHECK(SameIniName(a, b, encoding) == (FoldIniName(a, encoding) == FoldIniName(b, encoding)));
    FUZZ_CHECK(SameIniName(a, a, encoding));
}

// A name that an IniReader write could give: printable ASCII and whole GBK
// characters, blanks only inside, none that would read as "=", a comment or a header.
std::string Name(fuzz::Input& in, bool key) {
    std::string name;
    size_t n = in.Byte() % 12;
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = in.Byte();
        if (b >= 0x81 && b <= 0xFE) {
            uint8_t t = in.Byte() % 190;  // 0x40..0x7E, 0x80..0xFE
            name += (char)b;
            name += (char)(t < 63 ? 0x40 + t : 0x80 + (t - 63));
        } else {
            char c = (char)(0x20 + b % 95);
            if (key && c == '=') c = 'k';
            name += c;
        }
    }
    std::string_view trimmed = TrimIni(name);
    name = std::string(trimmed);
    if (!name.empty() && (name[0] == ';' || (key && name[0] == '['))) name[0] = 'x';
    if (!key && name.empty()) name = "S";
    return name;
}

// A value without line breaks.
std::string Value(fuzz::Input& in) {
    std::string value = in.Bytes(40);
    for (char& c : value)
        if (c == '\r' || c == '\n') c = ' ';
    return value;
}

// The input is the output with one run of bytes inserted.
bool OnlyInserted(const std::string& before, const std::string& after) {
    if (after.size() < before.size()) return false;
    size_t p = std::mismatch(before.begin(), before.end(), after.begin()).first - before.begin();
    return after.compare(after.size() - (before.size() - p), std::string::npos, before, p) == 0;
}

// SameEncoding: a file without a byte-order mark is UTF-8 only while all of it is, so
// an edit that adds or removes the last bytes beyond ASCII, or the only invalid ones,
// reads the whole file in the other encoding; names then fold by other rules, and the
// checks of what an edit reads back hold only within one encoding.
const IniLine* Lookup(const IniDoc& doc, std::string_view section, std::string_view key) {
    const IniSection* s = doc.FindSection(section);
    return s ? doc.FindKey(*s, key) : nullptr;
}

void CheckSet(const IniDoc& doc, fuzz::Input& in) {
    std::string section = Name(in, false), key = Name(in, true), value = Value(in);
    const IniLine* old = Lookup(doc, section, key);
    std::string out = IniSetEntry(doc, section, key, value);
    if (old) {
        FUZZ_CHECK(out.compare(0, old->begin, doc.bytes, 0, old->begin) == 0);
        size_t tail = doc.bytes.size() - old->end;
        FUZZ_CHECK(out.size() >= tail &&
                   out.compare(out.size() - tail, tail, doc.bytes, old->end, tail) == 0);
    } else {
        FUZZ_CHECK(OnlyInserted(doc.bytes, out));
    }
    IniDoc again = ParseIni(out);
    CheckParse(again);
    if (again.encoding != doc.encoding) return;  // see SameEncoding
    const IniLine* line = Lookup(again, section, key);
    FUZZ_CHECK(line && line->hasEquals && again.Text(line->value) == TrimIni(value));
}

void CheckRemove(const IniDoc& doc, fuzz::Input& in) {
    std::string section = Name(in, false), key = Name(in, true);
    const IniLine* old = Lookup(doc, section, key);
    std::string out = IniRemoveEntry(doc, section, key);
    if (!old) {
        FUZZ_CHECK(out == doc.bytes);
        return;
    }
    FUZZ_CHECK(out == doc.bytes.substr(0, old->begin) + doc.bytes.substr(old->next));
}

// The bytes outside every section of that name stay, in order, byte for byte, and so
// do the other sections.
void CheckRemoveSection(const IniDoc& doc, fuzz::Input& in) {
    std::string section = in.Bool() && !doc.sections.empty()
                              ? std::string(doc.Text(doc.sections[in.Byte() % doc.sections.size()].name))
                              : Name(in, false);
    std::string out = IniRemoveSection(doc, section);
    std::string kept;
    std::vector<std::string> others;
    size_t from = 0;
    for (const IniSection& s : doc.sections) {
        if (!SameIniName(doc.Text(s.name), TrimIni(section), doc.encoding)) {
            others.emplace_back(doc.Text(s.name));
            continue;
        }
        kept += doc.bytes.substr(from, doc.lines[s.header].begin - from);
        from = s.end < doc.lines.size() ? doc.lines[s.end].begin : doc.bytes.size();
    }
    kept += doc.bytes.substr(from);
    FUZZ_CHECK(out == kept);
    IniDoc again = ParseIni(out);
    if (again.encoding != doc.encoding) return;  // see SameEncoding
    FUZZ_CHECK(!again.FindSection(section));
    std::vector<std::string> left;
    for (const IniSection& s : again.sections) left.emplace_back(again.Text(s.name));
    FUZZ_CHECK(left == others);
}

void CheckReplaceSection(const IniDoc& doc, fuzz::Input& in) {
    std::string section = Name(in, false);
    std::vector<std::string> lines;
    for (size_t n = in.Byte() % 5; n > 0; --n) {
        std::string line = Name(in, true) + (in.Bool() ? "=" + Value(in) : "");
        if (!TrimIni(line).empty() && TrimIni(line)[0] != '[' && TrimIni(line)[0] != ';')
            lines.push_back(line);
    }
    const IniSection* old = doc.FindSection(section);
    std::string out = IniReplaceSection(doc, section, lines);
    if (old) {
        size_t head = doc.lines[old->header].next;
        FUZZ_CHECK(out.compare(0, head, doc.bytes, 0, head) == 0);
        size_t tail = old->end < doc.lines.size() ? doc.bytes.size() - doc.lines[old->end].begin : 0;
        FUZZ_CHECK(out.size() >= tail &&
                   out.compare(out.size() - tail, tail, doc.bytes, doc.bytes.size() - tail, tail) == 0);
    } else {
        FUZZ_CHECK(OnlyInserted(doc.bytes, out));
    }
    IniDoc again = ParseIni(out);
    if (again.encoding != doc.encoding) return;  // see SameEncoding
    const IniSection* s = again.FindSection(section);
    FUZZ_CHECK(s);
    std::vector<std::string> found;
    for (uint32_t i = s->header + 1; i < s->end; ++i)
        found.emplace_back(
            again.bytes.substr(again.lines[i].begin, again.lines[i].end - again.lines[i].begin));
    FUZZ_CHECK(found == lines);
}

// Edits made in one pass give what the same edits give one after another, as long as
// none of them changes the file's encoding (see SameEncoding).
void CheckSetMany(const IniDoc& doc, fuzz::Input& in) {
    std::vector<IniEntryEdit> edits;
    std::vector<std::pair<std::string, std::string>> named;  // each key of each section once
    for (size_t n = in.Byte() % 6; n > 0; --n) {
        IniEntryEdit e{Name(in, false), Name(in, true), Value(in)};
        if (in.Bool() && !edits.empty()) e.section = edits[in.Byte() % edits.size()].section;
        std::pair<std::string, std::string> name(FoldIniName(TrimIni(e.section), doc.encoding),
                                                 FoldIniName(TrimIni(e.key), doc.encoding));
        if (std::find(named.begin(), named.end(), name) != named.end()) continue;
        named.push_back(name);
        edits.push_back(e);
    }
    std::string inTurn = doc.bytes;
    for (const IniEntryEdit& e : edits) {
        IniDoc now = ParseIni(inTurn);
        if (now.encoding != doc.encoding) return;
        inTurn = IniSetEntry(now, e.section, e.key, e.value);
    }
    if (ParseIni(inTurn).encoding != doc.encoding) return;
    FUZZ_CHECK(IniSetEntries(doc, edits) == inTurn);
}

// Numbers read as written, a minus sign negating modulo 2^32 (INT_MIN included).
void CheckInt(fuzz::Input& in) {
    int32_t n = (int32_t)in.Number(UINT32_MAX);
    FUZZ_CHECK(ProfileInt(std::to_wstring(n)) == n);
    std::wstring digits = in.Text(14);
    if (!digits.empty() && digits[0] > L' ' && digits[0] != L'-' && digits[0] != L'+')
        FUZZ_CHECK((uint32_t)ProfileInt(L"-" + digits) == 0u - (uint32_t)ProfileInt(digits));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    uint8_t what = in.Byte();
    std::string edits = in.Bytes(200);
    IniDoc doc = ParseIni(in.Rest());
    CheckParse(doc);
    fuzz::Input e(reinterpret_cast<const uint8_t*>(edits.data()), edits.size());
    std::string probe = e.Bytes(20);
    for (const IniSection& s : doc.sections) CheckNamesFold(doc.Text(s.name), probe, doc.encoding);
    if (const IniSection* s = doc.FindSection(probe)) doc.FindKey(*s, probe);
    CheckInt(e);
    switch (what % 5) {
        case 0:
            CheckSet(doc, e);
            break;
        case 1:
            CheckRemove(doc, e);
            break;
        case 2:
            CheckRemoveSection(doc, e);
            break;
        case 3:
            CheckReplaceSection(doc, e);
            break;
        case 4:
            CheckSetMany(doc, e);
            break;
    }
    return 0;
}
