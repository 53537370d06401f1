// The placed copies that instrbench_compare times: each starts where it was built to start past
// a 64-byte line (a compiler that ignored the padding flags would make every placement one),
// and each finds what the routine it copies finds.
#include "compare/placement.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(PlacedCopies, EachStartsAtItsOffsetPastA64ByteLine) {
    ASSERT_FALSE(PlacedCopies().empty());
    for (const PlacedCopy* copy : PlacedCopies())
        EXPECT_EQ(static_cast<std::int32_t>(copy->address % 64), copy->offset)
            << copy->name << " built for " << copy->offset;
}

TEST(PlacedCopies, EveryNameHasEveryPlacementOnce) {
    std::set<std::string> names;
    std::set<std::pair<std::string, std::int32_t>> placed;
    for (const PlacedCopy* copy : PlacedCopies()) {
        names.insert(copy->name);
        EXPECT_TRUE(placed.insert({copy->name, copy->offset}).second) << copy->name;
    }
    for (const std::string& name : names) {
        for (const auto& [other, offset] : placed) {
            if (other != name) {
                EXPECT_TRUE(placed.count({name, offset})) << name << " at " << offset;
            }
        }
    }
}

TEST(PlacedCopies, FindWhatTheirEntryFinds) {
    // A copy with a planted delay must still return the routine's own result. Zeros behind
    // the text and the patterns for the reads InstrQV may make past them.
    const char text[64] = "a text with a pattern near its end: walrus";
    const char patterns[][16] = {"walrus", "text", "a", "absent here"};
    for (const PlacedCopy* copy : PlacedCopies()) {
        for (const char* pattern : patterns) {
            const SearchCall call{text, pattern, static_cast<std::int32_t>(std::strlen(pattern)),
                                  1,    0,       nullptr};
            EXPECT_EQ(copy->search(call), FirstMatch(call)) << copy->name << " " << pattern;
        }
    }
}

} // namespace
