/*
 * Runs the correctness check on InstrQV and on routines that go wrong in chosen ways, and compares
 * the printed report, whole or in part, and ErrorCount with what each should give. Except for
 * AlwaysMinInt, the wrong routines hand every other input on to InstrQV; they know their chosen
 * inputs by pointer, the same pointers that the rows of CheckCases hold. ErrorCount is read after
 * CaptureOutput has run the check, so it speaks of that run. The last test runs no search: it ties
 * each row's label to its place and its pointers.
 */
#include "corpus/corpus.hpp"
#include "driver/check.hpp"
#include "search/search.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const std::string Title = "Test correctness for InstrQV:";

// Routines under test that go wrong in chosen ways.
std::int32_t Returns15OnCase1(std::int32_t start, const char* source, const char* pattern,
                              std::int32_t mode) {
    // Compares addresses, not bytes. Cases 1 and 41 both hold this pair, so the wrong 15 is
    // reported twice, each time with d = 15 - 59 = -44.
    if (source == SmSrcU && pattern == SmPat7) return 15;
    return InstrQV(start, source, pattern, mode);
}

std::int32_t TooShortOnFindInWinInc(std::int32_t start, const char* source, const char* pattern,
                                    std::int32_t mode) {
    // Case 2 is the one row with this pattern, so a single line of the report changes.
    if (pattern == FindInWinInc) return PatternTooShort;
    return InstrQV(start, source, pattern, mode);
}

std::int32_t ZeroOnMainstrAndTrapFinder(std::int32_t start, const char* source, const char* pattern,
                                        std::int32_t mode) {
    // TestSubX and TestSubXx are separate items, so case 44 goes wrong here while case 6, with
    // TestSubXx, still passes.
    if (source == Mainstr && pattern == TestSubX) return 0;
    if (source == SmSrcA && pattern == SmPat1) return 45; // the trap behind the zero
    return InstrQV(start, source, pattern, mode);
}

std::int32_t AlwaysMinInt(std::int32_t, const char*, const char*, std::int32_t) {
    // 2147483648 doesn't fit in a 32-bit int, so the smallest value is built from one that does.
    return -2147483647 - 1;
}

TEST(CorrectnessCheck, CleanRunIsTheTitleAndOK) {
    EXPECT_EQ(CaptureOutput([] { RunCorrectnessCheck(InstrQV); }), Title + " OK");
    EXPECT_EQ(ErrorCount, 0u);
}

TEST(CorrectnessCheck, MismatchOfCase1StandsAboveTheTitle) {
    EXPECT_EQ(CaptureOutput([] { RunCorrectnessCheck(Returns15OnCase1); }),
              "\r\nSmSrcU, SmPat7:  \t15\texpected 59, d=-44" + Title +
                  "\r\nSmSrcU, SmPat7:  \t15\texpected 59, d=-44");
    EXPECT_EQ(ErrorCount, 2u); // case 41 repeats the pair and fails on its own
}

TEST(CorrectnessCheck, PatternTooShortIsReportedButNotCounted) {
    EXPECT_EQ(CaptureOutput([] { RunCorrectnessCheck(TooShortOnFindInWinInc); }),
              Title + "\r\n-   \tpattern too short for BMOrsDB OK");
    // Must be 0 even when an earlier test in the same process left errors behind: the count may
    // not carry over from run to run.
    EXPECT_EQ(ErrorCount, 0u);
}

TEST(CorrectnessCheck, MismatchesRemoveTheVerdict) {
    // The lines follow the order of the cases, 3 before 44, and d is the result less the expected
    // value: 45 - 0 = 45 and 0 - 2487 = -2487.
    EXPECT_EQ(CaptureOutput([] { RunCorrectnessCheck(ZeroOnMainstrAndTrapFinder); }),
              Title + "\r\nSmSrcA, SmPat1:  \t45\texpected 0, d=45" +
                  "\r\nMainstr, TestSubX:  \t0\texpected 2487, d=-2487");
    EXPECT_EQ(ErrorCount, 2u);
}

TEST(CorrectnessCheck, DifferenceWrapsAroundIn32Bits) {
    const std::string output = CaptureOutput([] { RunCorrectnessCheck(AlwaysMinInt); });
    // -2147483648 - 59 wraps to 2147483589; against 0 it stays -2147483648.
    EXPECT_EQ(output.substr(0, output.find(Title)),
              "\r\nSmSrcU, SmPat7:  \t-2147483648\texpected 59, d=2147483589");
    EXPECT_NE(output.find("\r\nfbuffer, FindInWinInc:  \t-2147483648\texpected 0, d=-2147483648"),
              std::string::npos);
    // No known answer is the smallest int, so every case fails, those that expect 0 included.
    EXPECT_EQ(ErrorCount, 44u);
    EXPECT_EQ(output.find(" OK"), std::string::npos);
}

TEST(CheckCases, LabelsNameTheirPairsInOrder) {
    // Entry i is the label of case i + 1. Some pairs stand twice, as in cases 9 and 17, so a label
    // alone doesn't identify a case.
    const char* labels[CheckCaseCount] = {
        "SmSrcU, SmPat7",     "fbuffer, FindInWinInc", "SmSrcA, SmPat1",    "Mainstr, TestSubEx",
        "Mainstr, TestSubDx", "Mainstr, TestSubXx",    "SzTest1, SzMatch1", "SmSrcUE, SmPat2",
        "BigSrcA, SmPat2",    "BigSrcU, SmPat2",       "SmSrcU, SmPat2",    "SmSrcU2, SmPat5",
        "SmSrcU3, SmPat5",    "SmSrcU15, SmPat5",      "BigSrcA, SmPat1",   "BigSrcU, SmPat1",
        "BigSrcA, SmPat2",    "BigSrcU, SmPat2",       "BigSrcA, SmPat3",   "BigSrcU, SmPat3",
        "BigSrcA, SmPat4",    "BigSrcU, SmPat4",       "BigSrcA, SmPat5",   "BigSrcU, SmPat5",
        "BigSrcA, SmPat6",    "BigSrcU, SmPat6",       "BigSrcA, SmPat7",   "BigSrcU, SmPat7",
        "SmSrcU, SmPat1",     "SmSrcA, SmPat2",        "SmSrcU, SmPat2",    "SmSrcA, SmPat3",
        "SmSrcU, SmPat3",     "SmSrcA, SmPat4",        "SmSrcU, SmPat4",    "SmSrcA, SmPat5",
        "SmSrcU, SmPat5",     "SmSrcA, SmPat6",        "SmSrcU, SmPat6",    "SmSrcA, SmPat7",
        "SmSrcU, SmPat7",     "Mainstr, TestSubE",     "Mainstr, TestSubD", "Mainstr, TestSubX",
    };
    // Each label also names the very pointers of its row.
    const struct {
        const char* name;
        const char* item;
    } items[] = {{"SmSrcU", SmSrcU},       {"SmSrcA", SmSrcA},
                 {"SmSrcUE", SmSrcUE},     {"SmSrcU2", SmSrcU2},
                 {"SmSrcU3", SmSrcU3},     {"SmSrcU15", SmSrcU15},
                 {"BigSrcA", BigSrcA},     {"BigSrcU", BigSrcU},
                 {"Mainstr", Mainstr},     {"SzTest1", SzTest1},
                 {"fbuffer", fbuffer},     {"SmPat1", SmPat1},
                 {"SmPat2", SmPat2},       {"SmPat3", SmPat3},
                 {"SmPat4", SmPat4},       {"SmPat5", SmPat5},
                 {"SmPat6", SmPat6},       {"SmPat7", SmPat7},
                 {"SzMatch1", SzMatch1},   {"FindInWinInc", FindInWinInc},
                 {"TestSubE", TestSubE},   {"TestSubD", TestSubD},
                 {"TestSubX", TestSubX},   {"TestSubEx", TestSubEx},
                 {"TestSubDx", TestSubDx}, {"TestSubXx", TestSubXx}};
    // Gives null for a name that isn't in the table, so a label with an unknown name fails against
    // its row's pointer.
    auto named = [&](const std::string& name) -> const char* {
        for (const auto& item : items)
            if (name == item.name) return item.item;
        return nullptr;
    };
    for (std::size_t i = 0; i < CheckCaseCount; ++i) {
        const std::string label = CheckCases[i].label;
        EXPECT_EQ(label, labels[i]) << "case " << i + 1;
        // For "SmSrcU, SmPat7" the comma is at 6: the source name is the first 6 characters and
        // the pattern name starts at 8, past the comma and the space.
        const std::size_t comma = label.find(", ");
        // EXPECT_EQ on two char pointers compares addresses, so a different item with equal bytes
        // would still fail.
        EXPECT_EQ(CheckCases[i].source, named(label.substr(0, comma))) << label;
        EXPECT_EQ(CheckCases[i].pattern, named(label.substr(comma + 2))) << label;
    }
}

} // namespace
