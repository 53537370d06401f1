// The routines under measurement: ours and the field's, one entry each. The benchmark builds
// every row from this list, the fuzzer draws its routine from it, and the guard-page sweep walks
// it; none of them names a routine of its own. A routine added here is measured against every
// peer, plotted, fuzzed at its exact read bound and swept with guard pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// One call: a zero-terminated text and pattern and what the routine may be told besides.
// The benchmark passes start 1 and mode 0; the fuzzer varies both (start within the text or on
// its zero, or below 1 once the text is not empty).
struct SearchCall {
    const char* text;
    const char* pattern;        // for a routine that needs it, the pattern's copy after the text
    std::int32_t patternLength; // bytes before the pattern's zero
    std::int32_t start;         // 1-based
    std::int32_t mode;
    const void* prepared; // what the entry's prepare made of the pattern, or null
};

// How far a routine may read. The text's readable bytes run from its first byte to the largest
// of: `textHead` bytes from its start; the end of the aligned `textBlock`-byte block that holds
// its zero; `pastTextZero` bytes behind the zero. The pattern's likewise, with `patternHead`
// and `pastPatternZero`. With `patternCopyAfterText` the pattern is its own copy, stored after
// the text in the same array (the bytes between are searched like the text), and the routine
// reads through the copy's zero and no further.
struct ReadContract {
    std::int32_t textHead = 0;
    std::int32_t textBlock = 0;
    std::int32_t pastTextZero = 0;
    std::int32_t patternHead = 0;
    std::int32_t pastPatternZero = 0;
    bool patternCopyAfterText = false;
    std::int32_t minPatternLength = 1;
    std::int32_t maxPatternLength = 1 << 20;
};

struct RoutineEntry {
    const char* name;
    // Calls the routine and returns its own result.
    std::int32_t (*search)(const SearchCall& call);
    // What `search` must return, by the routine's own rules, from a plain model of them.
    std::int32_t (*model)(const SearchCall& call);
    ReadContract contract;
    // Optional: made once from the pattern (a searcher, a compiled database), handed to every
    // call in `prepared`, and released with `release`.
    const void* (*prepare)(const char* pattern, std::int32_t patternLength) = nullptr;
    void (*release)(const void* prepared) = nullptr;
    // Optional: puts state kept between calls (and the model's copy of it) back to a known
    // value, before a run of calls whose results depend on it.
    void (*reset)() = nullptr;
};

// Every routine under measurement, ours first.
std::span<const RoutineEntry> MeasuredRoutines();

// The outcome of one checked call: the routine's result and its model's.
struct CheckedResult {
    std::int32_t got;
    std::int32_t expected;
};

// Prepares the pattern when the entry asks and `call.prepared` is null (and releases it after),
// puts kept state back with the entry's reset, asks the model, calls the routine.
CheckedResult CheckedCall(const RoutineEntry& entry, SearchCall call);

// As CheckedCall, but leaves kept state as the calls before left it: for the later calls of a
// run that continue the earlier ones (a start below 1 continues behind the last match).
CheckedResult ContinuedCall(const RoutineEntry& entry, SearchCall call);

// The calls of one run with each pattern prepared once, when the entry asks and the call holds
// nothing prepared yet, and released when the run ends: check each through CheckedCall, then time
// `entry.search` on them as often as needed without preparing again.
class PreparedCalls {
  public:
    PreparedCalls(const RoutineEntry& entry, std::span<const SearchCall> calls);
    ~PreparedCalls();
    PreparedCalls(const PreparedCalls&) = delete;
    PreparedCalls& operator=(const PreparedCalls&) = delete;

    std::span<const SearchCall> Calls() const { return calls_; }

  private:
    const RoutineEntry& entry_;
    std::vector<SearchCall> calls_;
    std::vector<const void*> made_; // what this run prepared, and so releases
};

// The usual rule: the 1-based position of the first occurrence at or after the text's first
// byte, or 0. The model of every routine that ignores start and mode.
std::int32_t FirstMatch(const SearchCall& call);

// How many bytes past the text's zero the routine may read, for a text at `text` of `length`
// bytes (the pattern's copy excluded).
std::size_t ReadableAfterTextZero(const ReadContract& contract, const char* text,
                                  std::size_t length);

// How many bytes past the pattern's zero the routine may read.
std::size_t ReadableAfterPatternZero(const ReadContract& contract, std::size_t length);

// The two length counts, with the bytes each may read past the zero.
struct LengthEntry {
    const char* name;
    std::int32_t (*count)(const char* text);
    std::int32_t pastZero;
};
std::span<const LengthEntry> MeasuredLengths();
