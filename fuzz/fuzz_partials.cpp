// What a download makes of the downloader's end and of a partial file: a verdict of
// success only for exit status 0 with the completion line, a record that reads back
// as written, and a partial file continued only on the terms it was kept for.
#include "download/downloader_output.h"
#include "download/transfer_record.h"
#include "download/transfer_rules.h"
#include "fuzz/fuzz_input.h"

namespace {

// Exit codes fall in 0 to 39. The verdict's cause must be None exactly when the code is 0 and the
// completion line is in the output, so exit 0 without that line must name some cause. Status is 0
// or a three-digit number.
void CheckVerdict(fuzz::Input& in) {
    uint32_t exitCode = in.Byte() % 40;
    std::string output = in.Bytes(400);
    download::Failure f = download::JudgeRun(exitCode, output);
    FUZZ_CHECK((f.cause == download::Cause::None) == (exitCode == 0 && download::DownloadCompleted(output)));
    FUZZ_CHECK(f.status == 0 || (f.status >= 100 && f.status <= 999));
}

// Compares the source, the three server facts, the saved time and the complete flag.
bool SameRecord(const download::PartialRecord& a, const download::PartialRecord& b) {
    return a.source == b.source && a.facts.length == b.facts.length && a.facts.etag == b.facts.etag &&
           a.facts.modified == b.facts.modified && a.saved == b.saved && a.complete == b.complete;
}

// First round-trips whatever text parses as a record, then builds a record from fuzzed fields and
// requires the written form to parse back.
void CheckRecord(fuzz::Input& in) {
    // Whatever a record file holds, what reads as one writes back the same.
    std::string text = in.Bytes(200);
    download::PartialRecord parsed, again;
    if (download::ParsePartialRecord(text, parsed)) {
        FUZZ_CHECK(download::ParsePartialRecord(download::FormatPartialRecord(parsed), again));
        FUZZ_CHECK(SameRecord(parsed, again));
    }
    download::PartialRecord r;
    r.source = download::SourceOf(in.Text(20));
    // Shifting keeps length below 2^63 and the two times below 2^62, so they stay non-negative as
    // int64_t.
    r.facts.length = in.Number64() >> 1;
    r.facts.etag = in.Bytes(20);
    r.facts.modified = int64_t(in.Number64() >> 2);
    r.saved = int64_t(in.Number64() >> 2);
    r.complete = in.Bool();
    FUZZ_CHECK(download::ParsePartialRecord(download::FormatPartialRecord(r), again));
    bool printable = true;
    for (char c : r.facts.etag) printable = printable && c >= 32 && c <= 126;
    // An etag with any byte outside 32 to 126 is expected to read back empty, so the expected
    // record drops it before comparing.
    if (!printable) r.facts.etag.clear();  // not kept
    FUZZ_CHECK(SameRecord(r, again));
}

void CheckChoice(fuzz::Input& in) {
    download::PartialFile p;
    p.exists = in.Bool();
    // A shift of 0 to 63 spreads sizes over every magnitude, from full 64-bit values down to 0 or
    // 1.
    p.bytes = in.Number64() >> (in.Byte() % 64);
    p.written = int64_t(in.Number(UINT32_MAX));
    p.controlFile = in.Bool();
    p.recorded = in.Bool();
    p.record.source = in.Bool() ? "a" : "b";
    // The recorded etag is "e" quoted or empty, and the modified time is 0 to 3, so the server's
    // facts often match the recorded ones.
    p.record.facts = {in.Number64() >> (in.Byte() % 64), in.Bool() ? "\"e\"" : "", int64_t(in.Number(3))};
    p.record.saved = int64_t(in.Number(UINT32_MAX));
    p.record.complete = in.Bool();
    download::ServerFacts now = {in.Number64() >> (in.Byte() % 64), in.Bool() ? "\"e\"" : "\"f\"",
                                 int64_t(in.Number(3))};
    // When known is false, ChoosePartial gets no server facts at all.
    bool known = in.Bool(), anySource = in.Bool();
    int64_t nowSeconds = int64_t(in.Number(UINT32_MAX));
    download::PartialChoice c =
        download::ChoosePartial(p, known ? &now : nullptr, in.Bool() ? "a" : "b", anySource, nowSeconds);
    if (!p.exists || !p.recorded) FUZZ_CHECK(c == download::PartialChoice::StartAfresh);
    if (c == download::PartialChoice::Continue)
        FUZZ_CHECK(download::KeepForResume(p.bytes) && p.controlFile && !p.record.complete);
    if (c == download::PartialChoice::Finished) FUZZ_CHECK(p.record.complete);
    if (c != download::PartialChoice::StartAfresh) {
        // Any choice but StartAfresh needs the later of the file's write time and the record's
        // saved time within the shelf life. For example, written 100 and saved 250 give touched
        // 250.
        int64_t touched = p.written > p.record.saved ? p.written : p.record.saved;
        FUZZ_CHECK(nowSeconds - touched <= download::kPartialShelfLifeSeconds);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    CheckVerdict(in);
    CheckRecord(in);
    CheckChoice(in);
    return 0;
}
