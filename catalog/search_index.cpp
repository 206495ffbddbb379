#include "catalog/search_index.h"

#include <algorithm>

#include "sys/text.h"

namespace catalog {

namespace {

// Ends each text in the index: a noncharacter, which nothing typed holds.
const wchar_t kEndOfText = 0xFFFF;

// Full-width forms as the ASCII the user more likely types; the Greek final sigma as
// the other sigma, which is what both capital "Σ" lowers to.
wchar_t ComparedForm(wchar_t c) {
    if (c == 0x3C2) return 0x3C3;
    return c >= 0xFF01 && c <= 0xFF5E ? wchar_t(c - 0xFEE0) : c;
}

void AppendCompared(std::wstring& to, std::wstring_view text) {
    for (wchar_t c : text) to += c == kEndOfText ? L' ' : ComparedForm(c);
}

}  // namespace

std::wstring FoldForSearch(std::wstring_view text, LowerLettersFunction lower) {
    std::wstring folded;
    folded.reserve(text.size());
    AppendCompared(folded, text);
    lower(folded);
    return folded;
}

std::wstring SearchKey(const std::wstring& typed, LowerLettersFunction lower) {
    return FoldForSearch(sys::Trim(typed), lower);
}

void SearchIndex::Add(uint32_t item, std::initializer_list<std::wstring_view> texts) {
    for (std::wstring_view text : texts) {
        AppendCompared(folded_, text);
        folded_ += kEndOfText;
    }
    ends_.push_back(uint32_t(folded_.size()));
    items_.push_back(item);
}

void SearchIndex::Fold(LowerLettersFunction lower) {
    lower(folded_);
}

std::vector<uint32_t> SearchIndex::Find(const std::wstring& key) const {
    std::vector<uint32_t> found;
    if (key.empty()) return found;
    size_t at = folded_.find(key);
    while (at != std::wstring::npos) {
        size_t n = std::upper_bound(ends_.begin(), ends_.end(), uint32_t(at)) - ends_.begin();
        found.push_back(items_[n]);
        at = folded_.find(key, ends_[n]);  // the item is found: on to the next one
    }
    return found;
}

}  // namespace catalog
