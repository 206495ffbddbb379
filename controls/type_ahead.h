// Finding a row by the first letters of its title, typed in quick succession, as
// Windows lists do: the letters typed within a short pause make one prefix; one
// letter, or the same letter again and again, steps through the rows that start
// with it.
#pragma once
#include <string>
#include <vector>

namespace controls {

class TypeAhead {
public:
    // A pause longer than this starts a new prefix.
    static constexpr unsigned long kPauseMs = 1000;

    // typed at nowMs (a millisecond clock) with the row current (-1: none) showing:
    // the row to go to, or -1 when no title starts with the prefix. Letters are
    // compared without regard to case.
    int Next(const std::vector<std::wstring>& titles, int current, wchar_t typed, unsigned long nowMs);

private:
    std::wstring prefix_;
    unsigned long lastMs_ = 0;
};

}  // namespace controls
