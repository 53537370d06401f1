// The correctness check: InstrQV, or any routine with its call, against InstrRef on 44 cases.
#pragma once

#include <cstddef>
#include <cstdint>

// A search routine with the shared four-argument call: start, source, pattern, mode.
using SearchRoutine = std::int32_t (*)(std::int32_t start, const char* source, const char* pattern,
                                       std::int32_t mode);

struct CheckCase {
    const char* source;
    const char* pattern;
    char label[28]; // "source, pattern", with room behind its zero for TextLength
};

constexpr std::size_t CheckCaseCount = 44;
extern const CheckCase CheckCases[CheckCaseCount];

extern std::int32_t Expected;    // InstrRef's result for the case being checked
extern std::uint32_t ErrorCount; // cases where the routine under test disagreed

// One case: InstrRef's result into Expected, then the routine under test with the same
// arguments; prints nothing when they agree, the too-short line for PatternTooShort, otherwise
// the mismatch line, counted in ErrorCount.
void CheckStep(const CheckCase& testCase, SearchRoutine routineUnderTest);

// Case 1, the title, cases 2 to 44, then " OK" when no case disagreed. Starts from an
// ErrorCount of 0.
void RunCorrectnessCheck(SearchRoutine routineUnderTest);
