// What the certificate tries on a routine: the known answers (the program's 44 cases, a match
// in every block of a four-block trip at every offset, matches beyond 64 KiB and 16 MiB, the
// entry's answers written out by hand), the cases of the exact-bound sweep, the randomised draws,
// the empty pattern's cases and the stage families an entry names. Every case is rebuilt from its
// number, so a fault found in a child process can be described, and replayed, by the parent.
#pragma once

#include "routines/routines.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One routine under certification: a search of the list, or one of the two length counts
// (whose "pattern" is always empty and whose model is the text's length).
struct Subject {
    const char* name;
    ReadContract contract;
    const RoutineEntry* routine = nullptr;
    const LengthEntry* length = nullptr;
};

// The subjects in the list's order: the routines, then the length counts.
std::vector<Subject> AllSubjects();

bool Admits(const ReadContract& contract, std::size_t patternLength);

// A text and pattern with the call's start and mode. A long text is built on demand from its
// filler: `longLength` bytes with the pattern written at `matchAt` (0-based) unless that is npos.
struct Case {
    std::string label;
    std::string text, pattern;
    std::int32_t start = 1, mode = 0;
    // For one of the entry's known answers: the result written out by hand, not by the model.
    bool hasAnswer = false;
    std::int32_t answer = 0;
    std::size_t longLength = 0;
    std::size_t matchAt = std::string::npos;
    // The long text's filler: `longUnit` repeated, or (empty) bytes that only lead the
    // pattern's first byte on.
    std::string longUnit;
    // Not 0: the repeated unit with a flaw (a byte changed) at least once in every `flawsWithin`
    // bytes, at places drawn from a fixed seed, and right before and after the pattern at
    // `matchAt`. So no `flawsWithin` bytes of it match a pattern that repeats the unit, and
    // each position fails at a byte of its own.
    std::size_t flawsWithin = 0;
    // For a case of the stages check: the index of its family in StageFamilies(), else -1.
    int family = -1;
    // Not 0: a drawn text of the stages check, drawn again from this seed, with the pattern
    // written at `matchAt` unless that is npos, then cut to `drawnLength` bytes (0: not cut).
    // Tried at two text alignments, as the long texts are; at one where `sweep` says it is one
    // of a sweep over starts or lengths, whose next case takes another.
    std::uint64_t drawnSeed = 0;
    std::size_t drawnLength = 0;
    bool sweep = false;
};

// The case's text: `text`, or the long text it stands for.
std::string TextOf(const Case& c);

std::vector<Case> KnownCases(const Subject& subject);
std::vector<Case> SweepCases(const Subject& subject);
std::vector<Case> EmptyPatternCases();

// The stage families the subject's entry names (none for a length count), in the entry's order,
// and their cases: each case's `family` indexes the first.
std::span<const StageFamily> StageFamilies(const Subject& subject);
std::vector<Case> StageCases(const Subject& subject);
const char* StageFamilyName(StageFamily family);

// What stands behind the zeros and in front of the starts in the sweep: copies of the pattern,
// 0xFF bytes, zeros.
constexpr int TrapKinds = 3;
const char* TrapName(int trap);
std::string TrapBytes(int trap, const std::string& pattern, std::size_t count);
// In front of a start: the same kinds, ending right before the start.
std::string FrontBytes(int trap, const std::string& pattern, std::size_t count);

// One randomised draw: round `round` of the run with `seed`, within the subject's contract.
// Alignments, gap, trap and anchor come with it.
struct Draw {
    Case c;
    std::size_t textAlignment, patternAlignment, gap;
    int trap;
    bool front;
};
Draw DrawCase(const Subject& subject, std::uint32_t seed, std::uint64_t round);
