// The downloader's readouts: whatever the output holds, each value shown is text
// that the output says at its place, and the bar follows only the percent it shows.
#include "download/downloader_output.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    std::wstring output = in.Text(300);
    std::wstring clean = download::WithoutEscapeSequences(output);
    FUZZ_CHECK(clean.find(L'\x1B') == std::wstring::npos && clean.size() <= output.size());
    download::ProgressReadout r;
    if (!download::ReadProgress(output, r)) return 0;
    std::wstring segment = download::NewestReadout(clean);
    FUZZ_CHECK(clean.find(L"[" + segment + L"]") != std::wstring::npos || segment.empty());
    // The percent is the text between "(" and "%)" of the newest readout.
    if (!r.percent.empty()) FUZZ_CHECK(segment.find(L"(" + r.percent + L"%)") != std::wstring::npos);
    FUZZ_CHECK(r.barPercent == download::PercentNumber(r.percent));
    if (r.moveBar) FUZZ_CHECK(!r.percent.empty());
    for (const std::wstring* value : {&r.total, &r.done})
        FUZZ_CHECK(value->empty() || segment.find(*value) != std::wstring::npos);
    // The bar's number is the one the percent text starts with, never more.
    size_t i = 0;
    while (i < r.percent.size() && r.percent[i] >= 1 && r.percent[i] <= 32) ++i;  // blanks, as counted
    if (i == r.percent.size()) i = std::wstring::npos;
    bool negative = i != std::wstring::npos && r.percent[i] == L'-';
    if (i != std::wstring::npos && (r.percent[i] == L'-' || r.percent[i] == L'+')) ++i;
    uint64_t said = 0;
    for (; i < r.percent.size() && r.percent[i] >= L'0' && r.percent[i] <= L'9' && said < 1000000000; ++i)
        said = said * 10 + (r.percent[i] - L'0');
    if (said <= 1000000)
        FUZZ_CHECK((int64_t)r.barPercent == (negative ? -(int64_t)said : (int64_t)said));
    else
        FUZZ_CHECK(negative ? r.barPercent < 0 && -(int64_t)r.barPercent <= (int64_t)said
                            : r.barPercent > 0 && (uint64_t)r.barPercent <= said);
    download::TextBetween(output, in.Text(4), in.Text(4));
    return 0;
}
