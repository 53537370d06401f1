// Cycle timing: how many processor cycles one call of a routine costs, the empty loop of the
// same length subtracted.
#pragma once

#include "platform/platform.hpp"

#include <cstdint>

// The number of calls in the measurement under way.
extern std::int32_t LoopCount;

// The loop counter, in memory, that the empty loop and the loop of calls count down alike, so
// the loop mechanics cancel out.
extern volatile std::int32_t LoopCounter;

// The measurements of the current group: the sum of their per-call figures and their number.
extern std::uint32_t CycleSum;
extern std::uint32_t RunCount;

// The group averages for the report.
extern std::int32_t BMOrsDBAverage;
extern std::int32_t InStringAverage;

// Net cycles over `loopCount` calls as cycles per call: rounded to nearest, ties to even, then
// cut to the low 32 bits.
std::int32_t CyclesPerCall(std::int64_t netCycles, std::int32_t loopCount);

// A group's average cycles per call: its sum over its measurements, truncated.
std::int32_t GroupAverage(std::uint32_t cycleSum, std::uint32_t runCount);

// The InstrQV group against the InString average in percent, in 32-bit unsigned arithmetic:
// cycleSum * 100 / runCount / inStringAverage, each step truncated. 0 when the InString
// average is 0, which would otherwise divide by zero.
std::uint32_t InstrQVPercentage(std::uint32_t cycleSum, std::uint32_t runCount,
                                std::int32_t inStringAverage);

// Times `loopCount` calls of `routine(args...)` and returns the rounded cycles per call.
// The routine is called through a pointer read from a volatile, so the compiler cannot know
// what it calls: every one of the calls happens, although the arguments never change and the
// results are ignored.
template <typename Routine, typename... Args>
std::int32_t MeasureCycles(Routine routine, std::int32_t loopCount, Args... args) {
    Routine volatile callTarget = routine;
    const Routine target = callTarget; // opaque from here on: the compiler cannot see the callee

    PauseMilliseconds(50);
    LoopCount = loopCount;
    RaisePriority();

    Serialise();
    const std::uint64_t t0 = ReadTimeStamp();
    LoopCounter = LoopCount;
    Serialise();
    do {
        LoopCounter = LoopCounter - 1;
    } while (LoopCounter != 0);
    Serialise();
    const std::uint64_t t1 = ReadTimeStamp();
    const std::uint64_t overhead = t1 - t0;

    Serialise();
    const std::uint64_t t2 = ReadTimeStamp();
    LoopCounter = LoopCount;
    Serialise();
    do {
        target(args...);
        LoopCounter = LoopCounter - 1;
    } while (LoopCounter != 0);
    Serialise();
    const std::uint64_t t3 = ReadTimeStamp();
    const std::int64_t net = static_cast<std::int64_t>((t3 - t2) - overhead);

    RestorePriority();
    return CyclesPerCall(net, LoopCount);
}

// The routines the timing phase measures; tests put counting stand-ins in their place.
struct TimedRoutines {
    std::int32_t (*skipTable)(const char* source, const char* pattern, std::int32_t n);
    std::int32_t (*library)(std::int32_t start, const char* source, const char* pattern);
    std::int32_t (*block)(std::int32_t start, const char* source, const char* pattern,
                          std::int32_t mode);
};

// The three groups: BMOrsDB, InString, InstrQV on Mainstr. Leaves the BMOrsDB and InString
// averages, and the InstrQV group's CycleSum and RunCount, for the report. Prints the "\r\n"
// that ends the correctness line, before the InstrQV group's first measurement.
void RunTimingPhase(const TimedRoutines& routines);
