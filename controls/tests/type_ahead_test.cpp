/*
 * Checks TypeAhead::Next case by case. Each case starts a fresh TypeAhead, feeds its letters at
 * the given times and moves the current row to each row found.
 */
#include <gtest/gtest.h>

#include "controls/type_ahead.h"

namespace {

TEST(TypeAhead, FindsRowsByTheLettersTypedInQuickSuccession) {
    const std::vector<std::wstring> titles = {L"Alpha", L"beta",  L"Beta two",
                                              L"Gamma", L"Apple", L"演示软件"};
    struct Step {
        wchar_t typed;
        unsigned long atMs;
        int expected;
    };
    struct Case {
        const char* name;
        int current;
        std::vector<Step> steps;
    } cases[] = {
        {"one letter moves on from the current row", 0, {{L'a', 0, 4}}},
        {"and wraps round", 4, {{L'a', 0, 0}}},
        {"the same letter again steps on", 0, {{L'b', 0, 1}, {L'b', 100, 2}, {L'b', 200, 1}}},
        {"a longer prefix may stay on the row",
         1,
         {{L'b', 0, 2}, {L'e', 100, 2}, {L't', 200, 2}, {L'a', 300, 2}}},
        {"letters make one prefix",
         3,
         {{L'b', 0, 1}, {L'e', 100, 1}, {L't', 200, 1}, {L'a', 300, 1}, {L' ', 400, 2}}},
        {"case does not matter", -1, {{L'G', 0, 3}}},
        {"a pause starts anew", 0, {{L'g', 0, 3}, {L'a', 1500, 4}}},
        {"no title fits", 2, {{L'x', 0, -1}, {L'b', 100, -1}}},
        {"Chinese titles too", 0, {{L'演', 0, 5}, {L'示', 100, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controls::TypeAhead typeAhead;
        int current = c.current;
        for (const Step& step : c.steps) {
            // Times start at 10000 ms; only the gaps between steps decide whether the prefix
            // carries on.
            int found = typeAhead.Next(titles, current, step.typed, 10000 + step.atMs);
            EXPECT_EQ(found, step.expected) << "after " << (int)step.typed;
            // A miss leaves the row where it was, but the failed letter stays in the prefix, so
            // "xb" misses as well.
            if (found >= 0) current = found;
        }
    }
    controls::TypeAhead empty;
    // With no titles the search loop never runs, so there is no modulo by zero and -1 comes back.
    EXPECT_EQ(empty.Next({}, -1, L'a', 0), -1);
}

}  // namespace
