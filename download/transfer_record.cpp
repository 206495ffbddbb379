/*
 * Turns what is known of a partial download into decisions. ReadControlFile counts the bytes that
 * aria2c's control file says are held. FormatPartialRecord and ParsePartialRecord write and read
 * the key=value record kept beside the partial file. SameFile, MatchesServer and SharesValidator
 * compare what a server said then with what it says now. ChoosePartial joins these: from the
 * partial file, its parsed record and the server's current facts it picks StartAfresh, Continue or
 * Finished.
 */
#include "download/transfer_record.h"

#include <algorithm>

#include "download/transfer_rules.h"
#include "sys/digest.h"
#include "sys/text.h"

namespace download {

namespace {

const int64_t kTimeSlackSeconds = 2;

// True when both sides give the same non-empty ETag or the same non-zero modified time; unlike
// SameFile, a value missing on either side never counts as agreement.
bool SharesValidator(const ServerFacts& a, const ServerFacts& b) {
    return (!a.etag.empty() && a.etag == b.etag) || (a.modified != 0 && a.modified == b.modified);
}

// Only text that stays one line of printable ASCII is kept.
bool Printable(std::string_view text) {
    // An empty text counts as printable.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; });
}

bool ParseUnsigned(std::string_view text, uint64_t& out) {
    if (text.empty()) return false;
    uint64_t value = 0;
    for (char c : text) {
        // Digits only, with no sign or blanks. The bound test rejects a value before it passes
        // UINT64_MAX, so 18446744073709551616 fails rather than wrapping.
        if (c < '0' || c > '9' || value > (UINT64_MAX - uint64_t(c - '0')) / 10) return false;
        value = value * 10 + uint64_t(c - '0');
    }
    out = value;
    return true;
}

// Reads the big-endian numbers of a control file front to back; once a read runs past
// the end every later one fails too.
class ControlReader {
public:
    explicit ControlReader(std::string_view bytes) : bytes_(bytes) {}
    bool Number(int size, uint64_t& out) {
        // The subtraction cannot wrap, since at_ never passes the size. A short read clears ok_
        // for good, so the caller can chain reads and test only the combined result.
        if (!ok_ || bytes_.size() - at_ < size_t(size)) return ok_ = false;
        out = 0;
        // Big-endian: the bytes 00 01 read with size 2 give 1.
        for (int i = 0; i < size; ++i) out = out << 8 | uint8_t(bytes_[at_++]);
        return true;
    }
    bool Bytes(uint64_t size, std::string_view& out) {
        if (!ok_ || bytes_.size() - at_ < size) return ok_ = false;
        out = bytes_.substr(at_, size_t(size));
        at_ += size_t(size);
        return true;
    }

private:
    std::string_view bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

uint64_t SetBits(std::string_view bits) {
    uint64_t n = 0;
    for (char c : bits)
        for (uint8_t b = uint8_t(c); b; b &= uint8_t(b - 1)) ++n;
    return n;
}

// aria2c fetches a piece in blocks of 16 KiB.
const uint64_t kBlockBytes = 16 * 1024;

}  // namespace

bool ReadControlFile(std::string_view bytes, uint64_t& heldBytes, uint64_t& totalBytes) {
    ControlReader r(bytes);
    uint64_t version = 0, extension = 0, hashLength = 0, pieceLength = 0, total = 0, uploaded = 0,
             bitsLength = 0, inFlight = 0;
    std::string_view bits;
    // A web or FTP download has no info hash (a torrent's has).
    if (!r.Number(2, version) || version != 1 || !r.Number(4, extension) || !r.Number(4, hashLength) ||
        hashLength != 0 || !r.Number(4, pieceLength) || !r.Number(8, total) || !r.Number(8, uploaded) ||
        !r.Number(4, bitsLength) || !r.Bytes(bitsLength, bits) || !r.Number(4, inFlight))
        return false;
    // A zero piece length would divide by zero below, and a zero total would make total - 1 wrap.
    if (pieceLength == 0 || total == 0) return false;
    uint64_t pieces = (total - 1) / pieceLength + 1;
    // One bit per piece, rounded up to whole bytes; this also keeps bits[last / 8] below in range.
    if (bitsLength != (pieces + 7) / 8) return false;
    uint64_t last = pieces - 1, lastLength = total - last * pieceLength;
    uint64_t held = SetBits(bits) * pieceLength;
    // The last piece is shorter, so it counts only its own length. Example: total 2621440 and
    // pieceLength 1048576 give 3 pieces, the last 524288 bytes long. With bits E0 all three are
    // set and held is 3145728; the last bit (0x20) is set, so held drops to 2621440.
    if (uint8_t(bits[size_t(last / 8)]) & (0x80 >> (last % 8))) held -= pieceLength - lastLength;
    for (uint64_t i = 0; i < inFlight; ++i) {
        uint64_t index = 0, length = 0, blocksLength = 0;
        std::string_view blocks;
        if (!r.Number(4, index) || !r.Number(4, length) || !r.Number(4, blocksLength) ||
            !r.Bytes(blocksLength, blocks) || index >= pieces)
            return false;
        // Each in-flight piece adds 16 KiB per finished block, capped at the length the piece
        // states.
        held += std::min(SetBits(blocks) * kBlockBytes, length);
    }
    if (held > total) return false;
    heldBytes = held;
    totalBytes = total;
    return true;
}

bool SameFile(const ServerFacts& then, const ServerFacts& now) {
    // Each comparison runs only when both sides gave the value, so facts that say nothing match
    // anything.
    if (then.length && now.length && then.length != now.length) return false;
    if (!then.etag.empty() && !now.etag.empty() && then.etag != now.etag) return false;
    if (then.modified && now.modified && then.modified != now.modified) return false;
    return true;
}

bool MatchesServer(uint64_t fileBytes, int64_t fileWritten, const ServerFacts& now) {
    if (!now.length || now.length != fileBytes || !now.modified) return false;
    // Example: Last-Modified 1000 with a write at 1002 gives apart 2, a match; a write at 1003 or
    // 997 does not.
    int64_t apart = fileWritten - now.modified;
    return apart <= kTimeSlackSeconds && apart >= -kTimeSlackSeconds;
}

std::string SourceOf(std::wstring_view address) {
    // The trimmed text's wchar_t bytes are hashed with SHA-256 and returned as hex, so addresses
    // differing only in what Trim removes give the same source.
    std::wstring trimmed = sys::Trim(address);
    sys::Sha256 h;
    h.Add(trimmed.data(), trimmed.size() * sizeof(wchar_t));
    return sys::HexOf(h.Finish());
}

std::string FormatPartialRecord(const PartialRecord& r) {
    std::string text = "source=" + r.source + "\n";
    text += "length=" + std::to_string(r.facts.length) + "\n";
    // An empty or unprintable ETag is left out and reads back as not said; length, modified and
    // saved are always written, zeros included.
    if (!r.facts.etag.empty() && Printable(r.facts.etag)) text += "etag=" + r.facts.etag + "\n";
    text += "modified=" + std::to_string(r.facts.modified) + "\n";
    text += "saved=" + std::to_string(r.saved) + "\n";
    text += std::string("complete=") + (r.complete ? "1" : "0") + "\n";
    return text;
}

// Reads line by line and takes either line ending. Blank lines are skipped and unknown keys
// ignored, and a later duplicate key replaces an earlier one. The text is accepted only with a
// non-empty source and a saved line, and out changes only then.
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
        // Splits at the first '=', so a value such as an ETag may itself hold '='.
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
            // modified and saved must fit int64_t because they are stored signed; length may use
            // the whole unsigned range.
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
    // The week counts from the later of the file's last write and the record's save, so either one
    // being recent keeps the file.
    if (nowSeconds - std::max(partial.written, r.saved) > kPartialShelfLifeSeconds)
        return PartialChoice::StartAfresh;
    if (r.source == source) {
        // With the same source and no answer from the server at this run, the record is taken as
        // it stands.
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
    // A completed transfer needs neither the control file nor the size minimum. It is finished
    // when the record gave no length or the file has exactly that length; otherwise it starts
    // afresh.
    if (r.complete)
        return !r.facts.length || partial.bytes == r.facts.length ? PartialChoice::Finished
                                                                  : PartialChoice::StartAfresh;
    // Example: 5120 KiB with its control file continues, while exactly 4096 KiB starts afresh.
    if (!KeepForResume(partial.bytes) || !partial.controlFile) return PartialChoice::StartAfresh;
    return PartialChoice::Continue;
}

}  // namespace download
