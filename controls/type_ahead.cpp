/*
 * Finds the row that typed letters lead to. Letters typed within kPauseMs of each other build one
 * prefix, which is matched case-insensitively against the titles, wrapping past the end.
 */
#include "controls/type_ahead.h"

#include <cwctype>

namespace controls {

namespace {

bool StartsWith(const std::wstring& title, const std::wstring& prefix) {
    if (title.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(title[i]) != std::towlower(prefix[i])) return false;
    return true;
}

// Needs a non-empty text; Next calls it only after appending a letter.
bool AllSame(const std::wstring& text) {
    return text.find_first_not_of(text[0]) == std::wstring::npos;
}

}  // namespace

int TypeAhead::Next(const std::vector<std::wstring>& titles, int current, wchar_t typed,
                    unsigned long nowMs) {
    if (prefix_.empty() || nowMs - lastMs_ > kPauseMs) prefix_.clear();
    lastMs_ = nowMs;
    prefix_ += typed;
    // A longer prefix may still fit the row shown; one letter moves on from it.
    std::wstring wanted = AllSame(prefix_) ? prefix_.substr(0, 1) : prefix_;
    // For "bb" typed from row 1 the search starts at row 2; for "be" it starts at row 1 itself.
    int first = wanted.size() == 1 ? current + 1 : (current < 0 ? 0 : current);
    int n = (int)titles.size();
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        if (StartsWith(titles[i], wanted)) return i;
    }
    return -1;
}

}  // namespace controls
