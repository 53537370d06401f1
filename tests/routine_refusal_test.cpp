// The routine list with the registrations of refused_entries.cpp built in: the first walk of the
// list refuses each by its name on stderr and ends the program with code 2.
#include "routines/routines.hpp"

#include <gtest/gtest.h>

namespace {

void WalkTheList() {
    for (const RoutineEntry& entry : MeasuredRoutines())
        (void)entry;
}

TEST(RoutineRefusal, ANegativeBoundIsRefusedByName) {
    EXPECT_EXIT(WalkTheList(), testing::ExitedWithCode(2),
                "entry \"negative_bound\": pastTextZero is -1: a read bound cannot be negative");
}

TEST(RoutineRefusal, AHeadLargerThanTheHarnessPlacesIsRefusedByName) {
    EXPECT_EXIT(WalkTheList(), testing::ExitedWithCode(2),
                "entry \"head_too_large\": textHead is 4097: the harness places at most 4096");
}

TEST(RoutineRefusal, AnEmptyPatternLengthRangeIsRefusedByName) {
    EXPECT_EXIT(WalkTheList(), testing::ExitedWithCode(2),
                "entry \"empty_length_range\": the pattern-length range 9 to 8 is empty");
}

TEST(RoutineRefusal, TwoEntriesWithOneNameAreRefused) {
    EXPECT_EXIT(WalkTheList(), testing::ExitedWithCode(2),
                "entry \"twice\": the name is given to 2 entries");
}

} // namespace
