// Reading the downloader's progress readout ("[#gid done/total(pct%) CN:n DL:speed
// ETA:t]", with " [FileAlloc:#...]" while space is allocated and " [Checksum:#...]"
// while the file is checked) into what the download page shows.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace download {

extern const wchar_t kRequestingState[];  // the state shown while space is allocated
extern const wchar_t kNoTimeLeft[];       // the time left while the downloader estimates none

// What one look at the output shows. An empty value leaves its label as it was.
struct ProgressReadout {
    std::wstring total;    // "4.5G"
    std::wstring done;     // "1.2G"
    std::wstring state;    // "5.1M/S" ("0B/S" while nothing moves), kRequestingState or "完成"
    std::wstring percent;  // "26", without "%"
    std::wstring eta;      // the downloader's estimate of the time left ("10m", "1h2m"), kNoTimeLeft
                           // when a speed comes without one; empty when there is no speed
    bool verifying = false;
    std::wstring progressCaption;  // 透明标签20
    std::wstring amountCaption;    // 透明标签32
    std::wstring itemCaption;      // 透明标签3
    bool moveBar = false;          // the bar follows only a download or a check
    int barPercent = 0;
};

// False when the output is blank: then nothing changes. Otherwise the newest
// complete readout in it gives the values; with none, only the captions are set.
bool ReadProgress(std::wstring_view output, ProgressReadout& readout);

// Bytes as the page shows sizes, in the downloader's manner without its "iB": "512B",
// "877K", "30M", "4.5G" (one decimal below 10).
std::wstring SizeFigure(uint64_t bytes);

// The whole file has arrived (bytes of it): the bar full, 100 %, what was done the
// total, before anything checks it. Said also when the transfer was over before the
// first readout.
ProgressReadout TransferredReadout(uint64_t bytes);

// The text strictly between the first start marker and the first end marker after
// it, markers found without regard to case; empty when either is missing. "#引号"
// in a marker stands for a double quote.
std::wstring TextBetween(std::wstring_view source, std::wstring start, std::wstring end);

// The text without ANSI escape sequences (the colours of the downloader's notices).
std::wstring WithoutEscapeSequences(std::wstring_view text);

// The inside of the last "[...]" that is a readout segment ("#...", "FileAlloc:#...",
// "Checksum:#..."); empty when there is none.
std::wstring NewestReadout(std::wstring_view text);

// The leading number of a text ("26", " 7.9") truncated toward zero; 0 when none.
int PercentNumber(std::wstring_view text);

}  // namespace download
