#include "driver/timing.hpp"

#include "console/console.hpp"
#include "corpus/corpus.hpp"

#include <cmath>
#include <iterator>

std::int32_t LoopCount = 0;
volatile std::int32_t LoopCounter = 0;
std::uint32_t CycleSum = 0;
std::uint32_t RunCount = 0;
std::int32_t BMOrsDBAverage = 0;
std::int32_t InStringAverage = 0;

std::int32_t CyclesPerCall(std::int64_t netCycles, std::int32_t loopCount) {
    // The division in extended precision where the machine has it (x87), rounded in the
    // default mode: to nearest, ties to even. 1.5 gives 2, 2.5 gives 2.
    const long double perCall =
        static_cast<long double>(netCycles) / static_cast<long double>(loopCount);
    const long long rounded = std::llrint(perCall);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(rounded));
}

std::int32_t GroupAverage(std::uint32_t cycleSum, std::uint32_t runCount) {
    // Signed, so a group whose empty loop outran its calls shows a negative figure.
    return static_cast<std::int32_t>(cycleSum) / static_cast<std::int32_t>(runCount);
}

std::uint32_t InstrQVPercentage(std::uint32_t cycleSum, std::uint32_t runCount,
                                std::int32_t inStringAverage) {
    const std::uint32_t divisor = static_cast<std::uint32_t>(inStringAverage);
    if (divisor == 0) return 0;
    return cycleSum * 100u / runCount / divisor;
}

namespace {

constexpr std::int32_t GroupLoopCount = 10000;
constexpr std::int32_t InstrQVLoopCount = 100000;
constexpr int InstrQVRepeats = 3;

inline void StartPattern() {
    // The count restarts only while the sum is still 0: always for the first pattern.
    if (CycleSum == 0) RunCount = 0;
}

inline void AddMeasurement(std::int32_t perCall) {
    CycleSum += static_cast<std::uint32_t>(perCall);
    ++RunCount;
}

} // namespace

void RunTimingPhase(const TimedRoutines& routines) {
    static constexpr auto LineEnd = Fixed("\r\n");

    const char* const skipPatterns[] = {TestSubEx, TestSubDx, TestSubXx};
    CycleSum = 0;
    for (const char* pattern : skipPatterns) {
        StartPattern();
        AddMeasurement(
            MeasureCycles(routines.skipTable, GroupLoopCount, Mainstr, pattern, std::int32_t{8}));
    }
    BMOrsDBAverage = GroupAverage(CycleSum, RunCount);

    const char* const patterns[] = {TestSubE, TestSubD, TestSubX};
    CycleSum = 0;
    for (const char* pattern : patterns) {
        StartPattern();
        AddMeasurement(
            MeasureCycles(routines.library, GroupLoopCount, std::int32_t{1}, Mainstr, pattern));
    }
    InStringAverage = GroupAverage(CycleSum, RunCount);

    CycleSum = 0;
    for (std::size_t p = 0; p < std::size(patterns); ++p) {
        StartPattern();
        if (p == 0) PrintText(LineEnd.text); // ends the line the correctness title began
        for (int k = 0; k < InstrQVRepeats; ++k)
            AddMeasurement(MeasureCycles(routines.block, InstrQVLoopCount, std::int32_t{1}, Mainstr,
                                         patterns[p], std::int32_t{0}));
    }
    // The InstrQV average and the percentage are taken from CycleSum and RunCount by the report.
}
