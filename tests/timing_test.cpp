#include "corpus/corpus.hpp"
#include "driver/timing.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace {

TEST(CyclesPerCall, RoundsToNearestWithTiesToEven) {
    const struct {
        std::int64_t net;
        std::int32_t loopCount;
        std::int32_t perCall;
    } cases[] = {
        {149999, 100000, 1}, // 1.49999 rounds down
        {150000, 100000, 2}, // 1.5: tie to even
        {250000, 100000, 2}, // 2.5: tie to even
        {350000, 100000, 4},
        {0, 10000, 0},
        {-150000, 100000, -2}, // an empty loop slower than the calls: negative, unchanged
        {-149999, 100000, -1},
        {-250000, 100000, -2},
        {6310000000, 10000, 631000},
        {(std::int64_t{1} << 32) * 10000 + 70000, 10000, 7}, // cut to the low 32 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(CyclesPerCall(c.net, c.loopCount), c.perCall) << c.net << " / " << c.loopCount;
}

TEST(GroupAverage, TruncatesTheQuotient) {
    EXPECT_EQ(GroupAverage(900, 9), 100);
    EXPECT_EQ(GroupAverage(3230, 3), 1076);
    EXPECT_EQ(GroupAverage(2, 3), 0);
    EXPECT_EQ(GroupAverage(static_cast<std::uint32_t>(-7), 3), -2); // a negative sum shows as such
}

TEST(InstrQVPercentage, UsesTheSumNotTheRoundedAverage) {
    EXPECT_EQ(InstrQVPercentage(900, 9, 300), 33u);
    // 1007 / 9 is 111.9 per call: 100700 / 9 / 89 = 125, where the truncated average 111
    // would give 124.
    EXPECT_EQ(InstrQVPercentage(1007, 9, 89), 125u);
    EXPECT_EQ(InstrQVPercentage(5697, 9, 3293), 19u);
    EXPECT_EQ(InstrQVPercentage(2, 9, 1), 22u); // average 0, but 22 %
}

TEST(InstrQVPercentage, ZeroInStringAverageGivesZero) {
    EXPECT_EQ(InstrQVPercentage(900, 9, 0), 0u);
}

// Stand-ins that count their calls: every one of the measured calls must really happen.
std::int32_t SkipCalls = 0, LibraryCalls = 0, BlockCalls = 0;
const char* LastPattern = nullptr;

std::int32_t CountingSkip(const char* source, const char* pattern, std::int32_t n) {
    ++SkipCalls;
    EXPECT_EQ(source, Mainstr);
    EXPECT_EQ(n, 8);
    LastPattern = pattern;
    return 0;
}

std::int32_t CountingLibrary(std::int32_t start, const char* source, const char* pattern) {
    ++LibraryCalls;
    EXPECT_EQ(start, 1);
    EXPECT_EQ(source, Mainstr);
    LastPattern = pattern;
    return 0;
}

std::int32_t CountingBlock(std::int32_t start, const char* source, const char* pattern,
                           std::int32_t mode) {
    ++BlockCalls;
    EXPECT_EQ(start, 1);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(source, Mainstr);
    LastPattern = pattern;
    return 0;
}

TEST(MeasureCycles, MakesEveryCall) {
    SkipCalls = 0;
    const std::int32_t perCall =
        MeasureCycles(CountingSkip, 1234, Mainstr, TestSubEx, std::int32_t{8});
    EXPECT_EQ(SkipCalls, 1234);
    EXPECT_EQ(LoopCount, 1234);
    EXPECT_EQ(LoopCounter, 0);
    EXPECT_GT(perCall, -1000);
}

TEST(TimingPhase, MakesEveryMeasuredCallAndPrintsOnlyTheLineEnd) {
    SkipCalls = LibraryCalls = BlockCalls = 0;
    const std::string output = CaptureOutput([] {
        RunTimingPhase(TimedRoutines{CountingSkip, CountingLibrary, CountingBlock});
    });
    EXPECT_EQ(output, "\r\n");
    EXPECT_EQ(SkipCalls, 3 * 10000);
    EXPECT_EQ(LibraryCalls, 3 * 10000);
    EXPECT_EQ(BlockCalls, 9 * 100000);
    EXPECT_EQ(LastPattern, TestSubX);
    // Nine measurements in the last group, unless the first pattern's three summed to 0.
    EXPECT_TRUE(RunCount == 9 || RunCount == 6 || RunCount == 3) << RunCount;
}

} // namespace
