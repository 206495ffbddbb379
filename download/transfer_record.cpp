#include "download/transfer_record.h"

#include <algorithm>

#include "download/transfer_rules.h"
#include "sys/digest.h"
#include "sys/text.h"

namespace download {

namespace {

const int64_t kTimeSlackSeconds = 2;

bool SharesValidator(const ServerFacts& a, const ServerFacts& b) {
    return (!a.etag.empty() && a.etag == b.etag) || (a.modified != 0 && a.modified == b.modified);
}

// Only text that stays one line of printable ASCII is kept.
bool Printable(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; });
}

bool ParseUnsigned(std::string_view text, uint64_t& out) {
    if (text.empty()) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || value > (UINT64_MAX - uint64_t(c - '0')) / 10) return false;
        value = value * 10 + uint64_t(c - '0');
    }
    out = value;
    return true;
}

}  // namespace

bool SameFile(const ServerFacts& then, const ServerFacts& now) {
    if (then.length && now.length && then.length != now.length) return false;
    if (!then.etag.empty() && !now.etag.empty() && then.etag != now.etag) return false;
    if (then.modified && now.modified && then.modified != now.modified) return false;
    return true;
}

bool MatchesServer(uint64_t fileBytes, int64_t fileWritten, const ServerFacts& now) {
    if (!now.length || now.length != fileBytes || !now.modified) return false;
    int64_t apart = fileWritten - now.modified;
    return apart <= kTimeSlackSeconds && apart >= -kTimeSlackSeconds;
}

std::string SourceOf(std::wstring_view address) {
    std::wstring trimmed = sys::Trim(address);
    sys::Sha256 h;
    h.Add(trimmed.data(), trimmed.size() * sizeof(wchar_t));
    return sys::HexOf(h.Finish());
}

std::string FormatPartialRecord(const PartialRecord& r) {
    std::string text = "source=" + r.source + "\n";
    text += "length=" + std::to_string(r.facts.length) + "\n";
    if (!r.facts.etag.empty() && Printable(r.facts.etag)) text += "etag=" + r.facts.etag + "\n";
    text += "modified=" + std::to_string(r.facts.modified) + "\n";
    text += "saved=" + std::to_string(r.saved) + "\n";
    text += std::string("complete=") + (r.complete ? "1" : "0") + "\n";
    return text;
}

bool ParsePartialRecord(std::string_view text, PartialRecord& out) {
    PartialRecord r;
    bool sourced = false, saved = false;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || !Printable(line)) return false;
        std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
        uint64_t number = 0;
        if (key == "source") {
            r.source = std::string(value);
            sourced = !value.empty();
        } else if (key == "etag") {
            r.facts.etag = std::string(value);
        } else if (key == "complete") {
            if (value != "0" && value != "1") return false;
            r.complete = value == "1";
        } else if (key == "length" || key == "modified" || key == "saved") {
            if (!ParseUnsigned(value, number) || (key != "length" && number > uint64_t(INT64_MAX)))
                return false;
            if (key == "length") r.facts.length = number;
            if (key == "modified") r.facts.modified = int64_t(number);
            if (key == "saved") {
                r.saved = int64_t(number);
                saved = true;
            }
        }
    }
    if (!sourced || !saved) return false;
    out = r;
    return true;
}

PartialChoice ChoosePartial(const PartialFile& partial, const ServerFacts* now, const std::string& source,
                            bool anySource, int64_t nowSeconds) {
    // Without the program's record nobody can say where the bytes came from.
    if (!partial.exists || !partial.recorded) return PartialChoice::StartAfresh;
    const PartialRecord& r = partial.record;
    if (nowSeconds - std::max(partial.written, r.saved) > kPartialShelfLifeSeconds)
        return PartialChoice::StartAfresh;
    if (r.source == source) {
        if (now && !SameFile(r.facts, *now)) return PartialChoice::StartAfresh;
    } else if (anySource) {
        // Another server of the same file: its validators are its own, its length is not.
        if (now && r.facts.length && now->length && r.facts.length != now->length)
            return PartialChoice::StartAfresh;
    } else if (!now || !SharesValidator(r.facts, *now) || !SameFile(r.facts, *now)) {
        // Without a digest, bytes of one address are continued from another only when
        // the server says they are the same file.
        return PartialChoice::StartAfresh;
    }
    if (r.complete)
        return !r.facts.length || partial.bytes == r.facts.length ? PartialChoice::Finished
                                                                  : PartialChoice::StartAfresh;
    if (!KeepForResume(partial.bytes) || !partial.controlFile) return PartialChoice::StartAfresh;
    return PartialChoice::Continue;
}

}  // namespace download
