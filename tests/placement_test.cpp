// The placed copies that instrbench_compare times: each starts where it was built to start past
// a 64-byte line (a compiler that ignored the padding flags would make every placement one),
// and each finds what the entry it copies finds, a user's entries' copies among them.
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

#if INSTRBENCH_PLACED_PAST_A_PAGE
TEST(PlacedCopies, EachStartsAtItsOffsetPastAPage) {
    // So two routines' copies at one offset share the low bits of their addresses, which index
    // the processor's caches of decoded code and of branches: two identical copies at other
    // offsets of a page read 1.5 % apart.
    for (const PlacedCopy* copy : PlacedCopies())
        EXPECT_EQ(static_cast<std::int32_t>(copy->address % 4096), copy->offset)
            << copy->name << " built for " << copy->offset;
}
#endif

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

const RoutineEntry* ListEntry(const char* name) {
    for (const RoutineEntry& entry : MeasuredRoutines())
        if (std::strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
}

TEST(PlacedCopies, FindWhatTheirEntryFinds) {
    // A copy with a planted delay must still return the routine's own result, and a user's
    // copy its entry's. The pattern stands after the text for an entry that reads it there
    // (BMOrsDB at a baseline); zeros behind both for the reads past them a contract allows.
    const char text[] = "a text with a pattern near its end: walrus";
    const char* const patterns[] = {"walrus", "text", "a", "absent here", "pattern near"};
    for (const PlacedCopy* copy : PlacedCopies()) {
        const RoutineEntry* entry = ListEntry(copy->entry);
        ASSERT_NE(entry, nullptr) << copy->name << " copies " << copy->entry;
        for (const char* pattern : patterns) {
            const auto length = static_cast<std::int32_t>(std::strlen(pattern));
            if (length < entry->contract.minPatternLength ||
                length > entry->contract.maxPatternLength)
                continue;
            char bytes[256] = {};
            std::memcpy(bytes, text, sizeof text);
            char patternBytes[64] = {};
            std::memcpy(patternBytes, pattern, length);
            const char* placed = patternBytes;
            if (entry->contract.patternCopyAfterText) {
                std::memcpy(bytes + sizeof text, pattern, length);
                placed = bytes + sizeof text;
            }
            SearchCall call{bytes, placed, length, 1, 0, nullptr};
            if (entry->prepare != nullptr) call.prepared = entry->prepare(placed, length);
            if (entry->reset != nullptr) entry->reset();
            const std::int32_t expected = entry->model(call);
            if (entry->reset != nullptr) entry->reset();
            EXPECT_EQ(copy->search(call), expected) << copy->name << " " << pattern;
            if (entry->release != nullptr) entry->release(call.prepared);
        }
    }
}

} // namespace
