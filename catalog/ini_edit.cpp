#include "catalog/ini_edit.h"

#include <algorithm>
#include <map>

namespace catalog {

namespace {

// New lines follow the file's own line breaks; a new file gets CR LF.
std::string LineBreak(const IniDoc& doc) {
    size_t lf = doc.bytes.find('\n');
    if (lf == std::string::npos) return "\r\n";
    return (lf > 0 && doc.bytes[lf - 1] == '\r') ? "\r\n" : "\n";
}

std::string Splice(const IniDoc& doc, size_t from, size_t to, std::string_view text) {
    std::string out;
    out.reserve(doc.bytes.size() + text.size());
    out.append(doc.bytes, 0, from);
    out.append(text);
    out.append(doc.bytes, to, std::string::npos);
    return out;
}

// Inserts whole lines (each ending with a break) after the given line.
std::string InsertAfter(const IniDoc& doc, const IniLine& line, const std::string& lines) {
    if (line.next > line.end) return Splice(doc, line.next, line.next, lines);
    // The last line of the file had no break: give it one, and leave the new last line without.
    std::string br = LineBreak(doc);
    return Splice(doc, line.end, line.end, br + lines.substr(0, lines.size() - br.size()));
}

// The last line of the section that is not blank: where new lines go.
const IniLine& LastFilled(const IniDoc& doc, const IniSection& section) {
    uint32_t last = section.header;
    for (uint32_t i = section.header + 1; i < section.end; ++i)
        if (doc.lines[i].kind != IniLineKind::Blank) last = i;
    return doc.lines[last];
}

std::string AppendSection(const IniDoc& doc, std::string_view section, const std::string& lines) {
    std::string br = LineBreak(doc);
    std::string out = doc.bytes;
    // Right after the last line, with no blank line between, as the profile functions append.
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += br;
    out += "[";
    out += section;
    out += "]" + br + lines;
    return out;
}

std::string JoinLines(const std::vector<std::string>& lines, const std::string& br) {
    std::string out;
    for (auto& line : lines) out += line + br;
    return out;
}

}  // namespace

std::string IniSetEntry(const IniDoc& doc, std::string_view section, std::string_view key,
                        std::string_view value) {
    std::string br = LineBreak(doc);
    const IniSection* sec = doc.FindSection(section);
    if (!sec)
        return AppendSection(doc, TrimIni(section),
                             std::string(TrimIni(key)) + "=" + std::string(value) + br);
    if (const IniLine* line = doc.FindKey(*sec, key)) {
        // Keep the key as the file spells it.
        std::string text = std::string(doc.Text(line->name)) + "=" + std::string(value);
        return Splice(doc, line->begin, line->end, text);
    }
    return InsertAfter(doc, LastFilled(doc, *sec), std::string(TrimIni(key)) + "=" + std::string(value) + br);
}

std::string IniSetEntries(const IniDoc& doc, const std::vector<IniEntryEdit>& edits) {
    struct Piece {
        size_t from, to;
        std::string text;
    };
    std::string br = LineBreak(doc);
    std::vector<Piece> pieces;
    std::map<const IniSection*, std::string> added;             // new lines at the end of a section
    std::vector<std::pair<std::string, std::string>> appended;  // new sections, in edit order
    for (const IniEntryEdit& e : edits) {
        std::string line = std::string(TrimIni(e.key)) + "=" + e.value + br;
        const IniSection* sec = doc.FindSection(e.section);
        if (!sec) {
            auto same = std::find_if(appended.begin(), appended.end(), [&](const auto& a) {
                return SameIniName(a.first, TrimIni(e.section), doc.encoding);
            });
            if (same == appended.end())
                appended.emplace_back(std::string(TrimIni(e.section)), line);
            else
                same->second += line;
        } else if (const IniLine* old = doc.FindKey(*sec, e.key)) {
            pieces.push_back({old->begin, old->end, std::string(doc.Text(old->name)) + "=" + e.value});
        } else {
            added[sec] += line;
        }
    }
    for (const auto& [sec, lines] : added) {
        const IniLine& last = LastFilled(doc, *sec);
        if (last.next > last.end)
            pieces.push_back({last.next, last.next, lines});
        else  // the file's last line had no break: as InsertAfter does
            pieces.push_back({last.end, last.end, br + lines.substr(0, lines.size() - br.size())});
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.from < b.from; });
    std::string out;
    out.reserve(doc.bytes.size() + edits.size() * 80);
    size_t at = 0;
    for (const Piece& p : pieces) {
        out.append(doc.bytes, at, p.from - at);
        out += p.text;
        at = p.to;
    }
    out.append(doc.bytes, at, std::string::npos);
    for (const auto& [section, lines] : appended) {
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += br;
        out += "[" + section + "]" + br + lines;
    }
    return out;
}

std::string IniRemoveEntry(const IniDoc& doc, std::string_view section, std::string_view key) {
    const IniSection* sec = doc.FindSection(section);
    const IniLine* line = sec ? doc.FindKey(*sec, key) : nullptr;
    if (!line) return doc.bytes;
    return Splice(doc, line->begin, line->next, "");
}

std::string IniRemoveSection(const IniDoc& doc, std::string_view section) {
    std::string out = doc.bytes;
    section = TrimIni(section);
    // From the last match backwards, so earlier offsets stay valid.
    for (auto it = doc.sections.rbegin(); it != doc.sections.rend(); ++it) {
        if (!SameIniName(doc.Text(it->name), section, doc.encoding)) continue;
        size_t from = doc.lines[it->header].begin;
        size_t to = it->end < doc.lines.size() ? doc.lines[it->end].begin : doc.bytes.size();
        out.erase(from, to - from);
    }
    return out;
}

std::string IniReplaceSection(const IniDoc& doc, std::string_view section,
                              const std::vector<std::string>& lines) {
    std::string br = LineBreak(doc);
    std::string text = JoinLines(lines, br);
    const IniSection* sec = doc.FindSection(section);
    if (!sec) return AppendSection(doc, TrimIni(section), text);
    const IniLine& header = doc.lines[sec->header];
    const IniLine& last = LastFilled(doc, *sec);
    if (&last == &header) return InsertAfter(doc, header, text);
    // The old lines end with the last one's break, or at the end of the file without one.
    if (last.next == last.end && !text.empty()) text.resize(text.size() - br.size());
    return Splice(doc, header.next, last.next, text);
}

}  // namespace catalog
