// What the search field finds. Every item's title and descriptions are folded once
// per catalog into one text, so that a keystroke only looks for the typed text in it.
// No windows.h: the letters are lowered by the function the caller hands in (the
// system's case mapping in the program).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_rules.h"

namespace catalog {

// Text as the search compares it: full-width letters, digits and signs as their ASCII
// forms ("ｗｉｎ" as "win"), "ς" as "σ", then every letter lowered.
std::wstring FoldForSearch(std::wstring_view text, LowerLettersFunction lower);

// The search text as it is matched: blanks at both ends removed, folded. Empty: no search.
std::wstring SearchKey(const std::wstring& typed, LowerLettersFunction lower);

class SearchIndex {
public:
    // Adds an item by its number (the caller's; any order) with the texts the search
    // looks in. A typed text is found within one of them, never across two.
    void Add(uint32_t item, std::initializer_list<std::wstring_view> texts);
    // Lowers the letters of all added; once, before Find.
    void Fold(LowerLettersFunction lower);
    // The items that hold key (a SearchKey, not empty), each once, in the order added.
    std::vector<uint32_t> Find(const std::wstring& key) const;

private:
    std::wstring folded_;         // each item's texts, one after another, each ended by a mark
    std::vector<uint32_t> ends_;  // where each item's texts end in folded_
    std::vector<uint32_t> items_;
};

}  // namespace catalog
