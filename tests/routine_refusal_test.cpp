// The routine list with the registrations of refused_entries.cpp built in: the first walk of the
// list refuses each by its name on stderr and ends the program with code 2. The name rule is
// also held here entry by entry, without a walk.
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

TEST(RoutineRefusal, ANameTheRowsCannotCarryIsRefusedWithTheCharactersAllowed) {
    EXPECT_EXIT(WalkTheList(), testing::ExitedWithCode(2),
                "entry \"Naive/v2\": the name may hold only letters, digits, '_', '-' and '.', "
                "and begins with a letter or a digit: '/' parts the benchmark's row names");
}

std::int32_t NotCalled(const SearchCall&) {
    return 0;
}

// The name rule on its own, without walking the list: the names of ours and of the field pass,
// and each character that a consumer cannot carry is refused with its reason. This build has no
// baseline revision, so every '@' is refused.
TEST(RoutineRefusal, TheNameRule) {
    for (const char* name : {"InstrQV", "BMOrsDB", "strstr", "string_view_find",
                             "boyer_moore_horspool_searcher_per_call", "My-Search.v2", "2way"}) {
        const RoutineEntry entry{name, NotCalled, NotCalled};
        EXPECT_EQ(EntryProblems(entry), "") << name;
    }
    const struct {
        const char* name;
        const char* reason;
    } refused[] = {
        {"Naive/v2", "'/' parts the benchmark's row names (Routine/Workload/Size)"},
        {"Naive@fast", "'@' names a baseline revision's copy (<name>@<revision>), and this build "
                       "has no baseline revision \"fast\""},
        {"InstrQV@HEAD", "has no baseline revision \"HEAD\""},
        {"Naive~x", "'~' names a variant build in instrbench_compare"},
        {"Naive v2", "a space does not pass as it is through --benchmark_filter (a regular "
                     "expression) or a shell"},
        {"Naive|v2", "'|' does not pass as it is"},
        {"Naive^", "'^' does not pass as it is"},
        {"Na\tive", "byte 0x09 does not pass as it is"},
        {"Na\xc3\xafve", "byte 0xc3 does not pass as it is"},
        {"-Naive", "it begins with '-', which a command line reads as an option"},
        {".Naive", "it begins with '.'"},
        {"_Naive", "it begins with '_'"},
    };
    for (const auto& c : refused) {
        const std::string problems = EntryProblems({c.name, NotCalled, NotCalled});
        EXPECT_EQ(problems.rfind(std::string("entry \"") + c.name +
                                     "\": the name may hold only letters, digits, '_', '-' and "
                                     "'.', and begins with a letter or a digit: ",
                                 0),
                  0u)
            << problems;
        EXPECT_NE(problems.find(c.reason), std::string::npos) << c.name << ": " << problems;
    }
}

} // namespace
