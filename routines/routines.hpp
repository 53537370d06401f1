// The routines under measurement: ours, the field's and yours, one entry each. The benchmark
// builds every row from this list, the fuzzer draws its routine from it, the guard-page sweep
// and the differential tests walk it; none of them names a routine or a bound of its own. An
// entry holds everything the harness knows of its routine: the adapter that calls it, the model
// of its result, its read contract and a few answers written out by hand.
//
// A routine of your own is one file that registers its entry (see examples/my_search.cpp):
//   const RoutineRegistration Registration{{.name = "MySearch", .search = CallMySearch,
//                                           .model = FirstMatch, .contract = ReadContract{}}};
// built into the list with -DINSTRBENCH_USER_ROUTINES=<file or folder>, or dropped into
// routines/user/. A file that serves only some builds wraps its body in one of the
// INSTRBENCH_TARGET_ tests below, and leaves the other builds alone.
//
// A name holds only letters, digits, '_', '-' and '.', and begins with a letter or a digit: it
// is the first part of the benchmark's rows (Routine/Workload/Size, split at '/' by the
// pictures), it is given as it is in --benchmark_filter and on command lines, and the
// comparison reads '@' as a baseline revision's copy and '~' as a variant build. The list
// refuses any other name; a baseline's copy, "<name>@<revision>" for a revision of the build's
// INSTRBENCH_BASELINE, is held to the rule before its '@'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib> // brings in the C library's own defines (__GLIBC__) before the tests below
#include <span>
#include <string>
#include <vector>

// The build a file is compiled for, 1 or 0: `#if INSTRBENCH_TARGET_GLIBC ... #endif` around a
// routine that calls memmem, `#if INSTRBENCH_TARGET_X86_64` around one with 64-bit intrinsics.
#if defined(__GLIBC__)
#define INSTRBENCH_TARGET_GLIBC 1
#else
#define INSTRBENCH_TARGET_GLIBC 0
#endif
#if defined(__x86_64__) || defined(_M_X64)
#define INSTRBENCH_TARGET_X86_64 1
#else
#define INSTRBENCH_TARGET_X86_64 0
#endif
#if defined(_WIN32)
#define INSTRBENCH_TARGET_WINDOWS 1
#else
#define INSTRBENCH_TARGET_WINDOWS 0
#endif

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

// The most bytes any one bound of a contract may name: every harness leaves this much readable
// memory around a text and a pattern, and a larger bound could not be placed at its end.
constexpr std::int32_t MaxReadBound = 4096;

// One call and the result that the routine's rules give, worked out by hand. The list's tests
// hold both the model and the routine to it, so a mistake the two share still shows.
struct KnownAnswer {
    const char* text;
    const char* pattern;
    std::int32_t start;
    std::int32_t mode;
    std::int32_t result;
};

// The case families that drive a routine with stages through each of them: a filter that widens
// as failed candidates crowd, a budget for failed verifications, a fallback search once the
// budget is spent. The certificate runs the families an entry names as its `stages` check, at
// every text alignment (the long texts at two), against the entry's model. Each family's texts
// are built from a pattern and a "crowd" of bytes that agrees with it almost everywhere: runs of
// 'a' for 'a'x9 + "ba", "abab..." for "abaaaba", and the like, so a filter on any few of the
// pattern's bytes passes nearly every position and the verification fails. The long texts past
// 1 MiB and 16 MiB come in flawed crowds too: a pattern that repeats its unit ('a'x11, "ab"x10)
// in that unit repeated with a byte changed at least once in every pattern length, at places
// that move from one position to the next, so that neither a filter that holds the pattern's
// odd byte (which a run of 'a' lacks) nor one on the bytes where the last candidates failed
// leaves the crowd.
enum class StageFamily : std::uint8_t {
    // Crowds of failed candidates at several densities (one every byte, to one every few dozen),
    // with the match after each number of them, or none: the filter's wider stages, and the
    // walk from where it widened.
    CrowdedCandidates,
    // The match at every position of a crowd from 0 to past where the budget is spent
    // (`spentWithin`), so one of them lies right past the candidate that spent it.
    BudgetSpent,
    // The budget spent, then a tail for the fallback to search: near misses one period of the
    // pattern apart, tails drawn from the pattern's own bytes, and a match more than 1 MiB on
    // (in runs and in flawed crowds).
    FallbackTail,
    // The budget spent, then a match (or none) across and beyond 16 MiB, in runs and in flawed
    // crowds.
    PastSixteenMiB,
    // Texts of 4 to 24 KiB drawn from alphabets of 4 to 255 bytes (DNA's letters, hex digits,
    // letters, punctuation, high bytes), with near misses of the pattern and stretches of its
    // short pieces planted at a density drawn for each text: the stages that a filter widens to
    // in ordinary text past its first few KiB (a walk on grams, say), each entered and left
    // where the text makes it, with the match at a drawn place, at each of 64 starts in a row,
    // at the text's end, or nowhere.
    DrawnTexts,
};

// Every family, for an entry that wants them all.
inline constexpr StageFamily AllStageFamilies[] = {
    StageFamily::CrowdedCandidates, StageFamily::BudgetSpent, StageFamily::FallbackTail,
    StageFamily::PastSixteenMiB,    StageFamily::DrawnTexts,
};

struct StageCases {
    std::span<const StageFamily> families = {}; // none: the certificate has no stages check
    // The most bytes of a crowd (a failed candidate in every byte, or in every 2nd or 4th) that
    // the routine walks before its budget is spent; the families put matches up to 64 bytes
    // past it. 0: 1024; at most 4096. The budget family's time grows with its square: in the
    // GCC build here about 1 s at 576, 2.5 s at 1024.
    std::int32_t spentWithin = 0;
};

struct RoutineEntry {
    const char* name;
    // Calls the routine and returns its own result.
    std::int32_t (*search)(const SearchCall& call);
    // What `search` must return, by the routine's own rules, from a plain model of them.
    std::int32_t (*model)(const SearchCall& call);
    ReadContract contract = {}; // left out: reads nothing past either zero
    // Optional: made once from the pattern (a searcher, a compiled database), handed to every
    // call in `prepared`, and released with `release`.
    const void* (*prepare)(const char* pattern, std::int32_t patternLength) = nullptr;
    void (*release)(const void* prepared) = nullptr;
    // Optional: puts state kept between calls (and the model's copy of it) back to a known
    // value, before a run of calls whose results depend on it.
    void (*reset)() = nullptr;
    // Answers of the routine's own rules, beside its model; each pattern's length lies in the
    // contract's range.
    std::span<const KnownAnswer> knownAnswers = {};
    // Optional: the case families that drive each stage of a routine that has them (see
    // StageFamily), for the certificate.
    StageCases stages = {};
};

// Adds an entry to the list from a file of its own, before main runs: one namespace-scope
// constant per routine. The list keeps a copy of the entry; what it points to (names, answers)
// must live as long as the program.
struct RoutineRegistration {
    explicit RoutineRegistration(const RoutineEntry& entry);
};

// A peer from the field (routines/peers/) registers the same way, one file per peer, with its
// place among the peers: the order of the list's rows, which the benchmark's tables, the
// pictures and the fuzzer's seeds keep.
enum class PeerPlace {
    Strstr,
    Memmem,
    StringViewFind,
    HorspoolPerCall,
    HorspoolOnce,
    BoyerMoorePerCall,
    BoyerMooreOnce,
    Hyperscan,
    StringZilla,
};
struct PeerRegistration {
    PeerRegistration(PeerPlace place, const RoutineEntry& entry);
};

// Nothing past either zero, and any pattern, the empty one too: the contract of the library
// searches and of InstrRef.
constexpr ReadContract ExactBoundsAnyPattern{.minPatternLength = 0};

// Every routine under measurement, ours first, then the field's in their places, then the
// registered ones by name. On its first call it checks the whole list; an entry the harness cannot
// run (see ListProblems) is refused by name on stderr and ends the program with code 2.
std::span<const RoutineEntry> MeasuredRoutines();

// What in `entry` the harness cannot run, one line each ("entry \"X\": ..."), or empty: a
// missing name, adapter or model; a name outside the rule at the top of this file; a prepare
// without a release; a bound below 0 or above MaxReadBound; a block that is not a power of two;
// pattern bounds beside a pattern's copy after the text; an empty or negative pattern-length range;
// a known answer whose pattern lies outside that range.
std::string EntryProblems(const RoutineEntry& entry);

// Every entry's problems, then each name given to more than one entry (or to a length count).
std::string ListProblems(std::span<const RoutineEntry> entries);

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
// nothing prepared yet, and released when the run ends: check each through CheckedCall, then
// time `entry.search` on them as often as needed without preparing again.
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

// Answers of the usual rule, for an entry whose model is FirstMatch (patterns of 1 to 8 bytes).
std::span<const KnownAnswer> FirstMatchAnswers();

// How many bytes past the text's zero the routine may read, for a text at `text` of `length`
// bytes (the pattern's copy excluded). Only the text's address is used, never its bytes.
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
