#include "certify/cases.hpp"

#include "driver/check.hpp"
#include "guard/sweep_cases.hpp"

#include <algorithm>
#include <cstring>

namespace {

Case Make(std::string label, std::string text, std::string pattern = {}) {
    Case c;
    c.label = std::move(label);
    c.text = std::move(text);
    c.pattern = std::move(pattern);
    return c;
}

// GCC 12 warns of an overlap in `"\"" + text` (its bug 105329); this says the same.
std::string Quoted(const std::string& text) {
    std::string quoted(1, '"');
    quoted += text;
    quoted += '"';
    return quoted;
}

// Bytes that lead the pattern's first byte on and then differ: every one a candidate that fails,
// so the candidate paths run between the blocks; the pattern itself never occurs in them.
std::string Filler(const std::string& pattern, std::size_t count) {
    const std::string unit =
        pattern.size() <= 1 ? std::string("abcd") : pattern.substr(0, pattern.size() - 1) + "_aa";
    std::string bytes;
    bytes.reserve(count + unit.size());
    while (bytes.size() < count)
        bytes += unit;
    bytes.resize(count);
    return bytes;
}

// The patterns of the block and sweep cases, each admitted where the contract admits its length:
// one byte, a byte pair, the word compare's limit, past it, BMOrsDB's shortest, and a long one.
const char* const BlockPatterns[] = {"X", "X6", "X678", "X6789", "X6789abc", "X6789abcdefghijk"};

} // namespace

std::vector<Subject> AllSubjects() {
    std::vector<Subject> subjects;
    for (const RoutineEntry& entry : MeasuredRoutines())
        subjects.push_back({entry.name, entry.contract, &entry, nullptr});
    for (const LengthEntry& entry : MeasuredLengths()) {
        ReadContract contract{
            .pastTextZero = entry.pastZero, .minPatternLength = 0, .maxPatternLength = 0};
        subjects.push_back({entry.name, contract, nullptr, &entry});
    }
    return subjects;
}

bool Admits(const ReadContract& contract, std::size_t patternLength) {
    return patternLength >= static_cast<std::size_t>(contract.minPatternLength) &&
           patternLength <= static_cast<std::size_t>(contract.maxPatternLength);
}

namespace {

// `count` bytes of `unit` over and over.
std::string Repeated(const std::string& unit, std::size_t count) {
    if (unit.empty()) return std::string(count, '\0');
    std::string bytes = unit;
    bytes.reserve(2 * count + unit.size());
    while (bytes.size() < count) // doubling: a 16 MiB crowd in a few copies
        bytes.append(bytes);
    bytes.resize(count);
    return bytes;
}

// splitmix64: one small state per round, so round K is drawn again without rounds 0 to K-1.
struct Random {
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
};

// The bytes between crowds and after a match: in no shape's pattern.
constexpr char Spacer = 'z';

// The unit's byte at `at` of `text` made another: the unit's next byte (so the text holds only
// the pattern's bytes), or the spacer for a unit of one byte.
void Flaw(std::string& text, const std::string& unit, std::size_t at) {
    const char next = unit[(at + 1) % unit.size()];
    text[at] = next != text[at] ? next : Spacer;
}

// `unit` over `count` bytes with a flaw every `within / 2 + 1` to `within` bytes, none in the
// `length` bytes at `matchAt` (npos: nowhere), and one on each side of them. The flaw's place
// in the window of a candidate moves from each candidate to the next, so a filter that takes
// on the bytes where the last candidates failed does not leave the crowd.
std::string FlawedCrowd(const std::string& unit, std::size_t count, std::size_t within,
                        std::size_t matchAt, std::size_t length) {
    std::string text = Repeated(unit, count);
    Random random{0x464C415753000000ull + within};
    for (std::size_t at = random.Below(within); at < count;
         at += within / 2 + 1 + random.Below(within - within / 2)) {
        if (matchAt == std::string::npos || at + 1 < matchAt || at > matchAt + length)
            Flaw(text, unit, at);
    }
    if (matchAt != std::string::npos) {
        if (matchAt > 0) Flaw(text, unit, matchAt - 1);
        if (matchAt + length < count) Flaw(text, unit, matchAt + length);
    }
    return text;
}

// The drawn texts' alphabets, from few bytes to all: DNA's letters, hex digits, lower-case
// letters and the space, printable ASCII, the bytes 0x80 to 0xFF (UTF-8's lead and continuation
// bytes among them), and every byte but the zero.
constexpr std::size_t DrawnAlphabets = 6;
const char* const DrawnAlphabetNames[DrawnAlphabets] = {
    "DNA", "hex digits", "letters and space", "printable ASCII", "high bytes", "every byte"};

std::string DrawnAlphabet(std::size_t kind) {
    switch (kind) {
    case 0:
        return "ACGT";
    case 1:
        return "0123456789abcdef";
    case 2:
        return "abcdefghijklmnopqrstuvwxyz ";
    }
    const int first = kind == 3 ? ' ' : kind == 4 ? 0x80 : 1, last = kind == 3 ? '~' : 0xFF;
    std::string bytes;
    for (int c = first; c <= last; ++c)
        bytes += static_cast<char>(c);
    return bytes;
}

// The lengths where a routine's ways of filtering and verifying change (a byte, a pair, words,
// 16-byte chunks, grams of 4 and 8 bytes), drawn three times in four; else 2 to 300 bytes.
const std::size_t DrawnLengths[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  12, 15, 16, 17,
                                    19, 20, 23, 24, 25, 31, 32, 33, 40, 48, 64, 65, 100};

// Each occurrence of `pattern` in `text` made a near miss: a byte in its middle made the
// alphabet's next. Overlapping near misses can make the pattern (the second restores the first's
// changed byte), and so can pieces end to end: a case's planted match is then its first.
void BreakMatches(std::string& text, const std::string& pattern, const std::string& alphabet) {
    for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern)) {
        char& c = text[at + pattern.size() / 2];
        c = alphabet[(alphabet.find(c) + 1) % alphabet.size()];
    }
}

// `pattern` with `changes` bytes at drawn places (the same one twice, maybe) made another byte of
// `alphabet`.
std::string NearMiss(const std::string& pattern, std::size_t changes, Random& random,
                     const std::string& alphabet) {
    std::string miss = pattern;
    for (; changes > 0; --changes) {
        const std::size_t at = random.Below(pattern.size());
        char other = alphabet[random.Below(alphabet.size())];
        while (other == pattern[at])
            other = alphabet[random.Below(alphabet.size())];
        miss[at] = other;
    }
    return miss;
}

// A drawn text of 4.5 to 24.5 KiB without a planted match (and, for a pattern of 8 bytes or more,
// without a match), its pattern, and what they hold, from the draw `random` stands at. Near misses
// (the pattern with a byte or two changed) at one of five densities crowd a filter on any few of
// its bytes, more or less; a stretch of the pattern's short pieces (2 to 8 bytes each, no longer
// than the pattern, a drawn byte between) repeats its grams, which crowds a walk on grams.
struct DrawnBase {
    std::string text, pattern, what;
};

DrawnBase DrawBase(Random& random, std::size_t kind) {
    const std::string alphabet = DrawnAlphabet(kind);
    const auto drawn = [&] { return alphabet[random.Below(alphabet.size())]; };
    DrawnBase d;
    d.text.resize(4608 + random.Below(20 * 1024));
    for (char& c : d.text)
        c = drawn();
    const std::size_t m = random.Below(4) != 0 ? DrawnLengths[random.Below(std::size(DrawnLengths))]
                                               : 2 + random.Below(299);
    d.pattern.resize(m);
    for (char& c : d.pattern)
        c = drawn();
    const std::size_t n = d.text.size();
    d.what =
        std::string(DrawnAlphabetNames[kind]) + ", a pattern of " + std::to_string(m) + " bytes";
    constexpr std::size_t Spacings[] = {0, 4096, 512, 128, 32};
    const std::size_t spacing = Spacings[random.Below(std::size(Spacings))];
    if (spacing != 0) {
        for (std::size_t count = n / spacing; count > 0; --count) {
            const std::string miss = NearMiss(d.pattern, 1 + random.Below(2), random, alphabet);
            d.text.replace(random.Below(n - m + 1), m, miss);
        }
        d.what += ", a near miss in every " + std::to_string(spacing) + " bytes";
    }
    if (m >= 4 && random.Below(3) == 0) {
        const std::size_t length = 512 + random.Below(4096), at = random.Below(n - length);
        std::string stretch;
        while (stretch.size() < length) {
            const std::size_t piece = 2 + random.Below(std::min<std::size_t>(7, m - 1));
            stretch += d.pattern.substr(random.Below(m - piece + 1), piece);
            stretch += drawn();
        }
        d.text.replace(at, length, stretch, 0, length);
        d.what +=
            ", its pieces over bytes " + std::to_string(at) + " to " + std::to_string(at + length);
    }
    if (m >= 8) BreakMatches(d.text, d.pattern, alphabet);
    return d;
}

// A text that crowds a filter's walks in turn, from a little before the end of the first 4 KiB:
// drawn bytes, then 20 near misses of the pattern a byte changed, each 0 to 8 bytes after the
// last (a filter on a few of the pattern's bytes crowds), then 1 KiB of the pattern's pieces, 8
// bytes to one less than the pattern each, end to end (grams of it crowd, up to 8 bytes), then
// 256 drawn bytes. Patterns of 12 to 40 bytes, where walks on grams of 4 and 8 bytes serve.
constexpr std::size_t SweepFrom = 4096 - 128, SweepPieces = 1024;

DrawnBase DrawSweepBase(Random& random, std::size_t index) {
    const std::string alphabet = DrawnAlphabet(index % DrawnAlphabets);
    const auto drawn = [&] { return alphabet[random.Below(alphabet.size())]; };
    constexpr std::size_t Lengths[] = {12, 15, 16, 20, 23, 24, 40};
    DrawnBase d;
    d.pattern.resize(Lengths[index % std::size(Lengths)]);
    for (char& c : d.pattern)
        c = drawn();
    const std::size_t m = d.pattern.size();
    std::string misses;
    for (int k = 0; k < 20; ++k) {
        misses += NearMiss(d.pattern, 1, random, alphabet);
        for (std::size_t more = random.Below(9); more > 0; --more)
            misses += drawn();
    }
    std::string pieces;
    while (pieces.size() < SweepPieces) {
        const std::size_t piece = 8 + random.Below(m - 8);
        pieces += d.pattern.substr(random.Below(m - piece + 1), piece);
    }
    pieces.resize(SweepPieces);
    d.text.resize(SweepFrom);
    for (char& c : d.text)
        c = drawn();
    d.text += misses + pieces;
    for (int k = 0; k < 256; ++k)
        d.text += drawn();
    BreakMatches(d.text, d.pattern, alphabet); // each sweep case's planted match is its first
    d.what = std::string(DrawnAlphabetNames[index % DrawnAlphabets]) + ", a pattern of " +
             std::to_string(m) + " bytes, 20 near misses from " + std::to_string(SweepFrom) +
             ", its pieces from " + std::to_string(SweepFrom + misses.size()) + " to " +
             std::to_string(SweepFrom + misses.size() + SweepPieces);
    return d;
}

// The seeds of the drawn texts: DrawBase's tagged "DR", DrawSweepBase's "SW", the draw's index
// in the low bits.
constexpr std::uint64_t DrawnTag = 0x4452000000000000ull, SweepTag = 0x5357000000000000ull;

DrawnBase DrawnText(std::uint64_t seed) {
    Random random{seed};
    const std::size_t index = static_cast<std::size_t>(seed & 0xFFFFFFFFull);
    return (seed & 0xFFFF000000000000ull) == SweepTag ? DrawSweepBase(random, index)
                                                      : DrawBase(random, index % DrawnAlphabets);
}

} // namespace

std::string TextOf(const Case& c) {
    if (c.drawnSeed != 0) {
        // A sweep's cases come one after another from one seed: drawn once for all of them.
        static std::uint64_t lastSeed = 0;
        static std::string last;
        if (c.drawnSeed != lastSeed) {
            last = DrawnText(c.drawnSeed).text;
            lastSeed = c.drawnSeed;
        }
        std::string text = last;
        if (c.matchAt != std::string::npos) text.replace(c.matchAt, c.pattern.size(), c.pattern);
        if (c.drawnLength != 0) text.resize(c.drawnLength);
        return text;
    }
    if (c.longLength == 0) return c.text;
    std::string text =
        c.flawsWithin != 0
            ? FlawedCrowd(c.longUnit, c.longLength, c.flawsWithin, c.matchAt, c.pattern.size())
        : !c.longUnit.empty()
            ? Repeated(c.longUnit, c.longLength)
            : Filler(c.pattern.empty() ? std::string("X6789") : c.pattern, c.longLength);
    if (c.matchAt != std::string::npos) text.replace(c.matchAt, c.pattern.size(), c.pattern);
    return text;
}

std::vector<Case> KnownCases(const Subject& subject) {
    std::vector<Case> cases;
    const ReadContract& contract = subject.contract;
    constexpr std::size_t K64 = std::size_t{1} << 16, M16 = std::size_t{1} << 24;
    if (subject.length != nullptr) {
        // Every length in a few trips of four words, with the bytes that fool a zero test.
        for (const char fill : {'z', '\x01', '\x80', '\xFF'})
            for (std::size_t n = 0; n <= 64; ++n)
                cases.push_back(Make("length " + std::to_string(n), std::string(n, fill)));
        for (std::size_t n : {K64 - 1, K64, K64 + 3, M16 - 1, M16 + 5}) {
            cases.push_back(Make("length " + std::to_string(n), {}));
            cases.back().longLength = n;
        }
        return cases;
    }
    for (std::size_t i = 0; i < CheckCaseCount; ++i) {
        const CheckCase& check = CheckCases[i];
        if (!Admits(contract, std::strlen(check.pattern))) continue;
        cases.push_back(Make("program case " + std::to_string(i + 1) + " (" + check.label + ")",
                             check.source, check.pattern));
    }
    // A match in each block of two four-block trips, at every offset, behind failing
    // candidates; at every text alignment (the caller's), so every block of the trip is hit.
    for (const char* p : BlockPatterns) {
        const std::string pattern = p;
        if (!Admits(contract, pattern.size())) continue;
        for (std::size_t at = 0; at < 16 + 2 * 64 + 16; ++at)
            cases.push_back(Make(Quoted(pattern) + " at " + std::to_string(at),
                                 Filler(pattern, at) + pattern + Filler(pattern, 21), pattern));
    }
    // Positions that need more than 16 and more than 24 bits, and a long text with no match:
    // for one byte (a path of its own in some routines) and for the first longer pattern the
    // contract admits.
    std::vector<std::string> longPatterns;
    if (Admits(contract, 1)) longPatterns.push_back("X");
    for (const char* p : {"X6789", "X6789abc"}) {
        if (Admits(contract, std::strlen(p))) {
            longPatterns.push_back(p);
            break;
        }
    }
    for (const std::string& pattern : longPatterns) {
        const struct {
            std::size_t length, at;
        } longCases[] = {{K64 + 64, K64 - 1}, {K64 + 64, K64},     {K64 + 64, K64 + 21},
                         {M16 + 64, M16 - 1}, {M16 + 64, M16 + 5}, {M16 + 64, std::string::npos}};
        for (const auto& l : longCases) {
            const std::string where =
                l.at == std::string::npos ? std::string("nowhere") : "at " + std::to_string(l.at);
            cases.push_back(
                Make(Quoted(pattern) + " " + where + " in " + std::to_string(l.length) + " bytes",
                     {}, pattern));
            cases.back().longLength = l.length;
            cases.back().matchAt = l.at;
        }
    }
    for (const KnownAnswer& known : subject.routine->knownAnswers) {
        if (!Admits(contract, std::strlen(known.pattern))) continue;
        Case c = Make("known answer of the entry", known.text, known.pattern);
        c.start = known.start;
        c.mode = known.mode;
        c.hasAnswer = true;
        c.answer = known.result;
        cases.push_back(c);
    }
    return cases;
}

std::vector<Case> SweepCases(const Subject& subject) {
    std::vector<Case> cases;
    if (subject.length != nullptr) {
        for (const char fill : {'z', '\x01', '\x80'})
            for (std::size_t n = 0; n <= 40; ++n)
                cases.push_back(Make("length " + std::to_string(n), std::string(n, fill)));
        return cases;
    }
    for (const SweepCase& f : FixedSweepCases())
        if (Admits(subject.contract, f.pattern.size()))
            cases.push_back(Make(Quoted(f.text.substr(0, 24)), f.text, f.pattern));
    // Every text length over two blocks and a bit, ending in a candidate that fails (its
    // compare reads past the zero) or in the match itself: so at every alignment some length
    // puts the contract's end on a 16-byte boundary, where a page can stand without
    // AddressSanitizer. The patterns' lengths do the same for the pattern's end.
    for (const char* p : BlockPatterns) {
        const std::string pattern = p;
        if (!Admits(subject.contract, pattern.size())) continue;
        for (std::size_t n = 0; n <= 33; ++n) {
            cases.push_back(Make(std::to_string(n) + " bytes ending in a candidate",
                                 n == 0 ? std::string() : Filler(pattern, n - 1) + pattern[0],
                                 pattern));
            if (n >= pattern.size())
                cases.push_back(Make(std::to_string(n) + " bytes ending in the match",
                                     Filler(pattern, n - pattern.size()) + pattern, pattern));
        }
    }
    return cases;
}

std::vector<Case> EmptyPatternCases() {
    std::vector<Case> cases;
    for (const std::string& text :
         {std::string(), std::string("a"), std::string("ab"), std::string("X6789"),
          std::string("abcdefghijklmnopq"), std::string(40, 'e')}) {
        const std::int32_t length = static_cast<std::int32_t>(text.size());
        std::vector<std::int32_t> starts = {1, length + 1};
        if (length > 0) starts.insert(starts.end(), {0, -1, length});
        for (std::int32_t start : starts)
            for (std::int32_t mode : {0, 1, 2}) {
                cases.push_back(Make(Quoted(text.substr(0, 8)) + " from " + std::to_string(start) +
                                         " in mode " + std::to_string(mode),
                                     text));
                cases.back().start = start;
                cases.back().mode = mode;
            }
    }
    return cases;
}

const char* TrapName(int trap) {
    static const char* const names[TrapKinds] = {"copies of the pattern", "0xFF bytes", "zeros"};
    return names[trap];
}

std::string TrapBytes(int trap, const std::string& pattern, std::size_t count) {
    if (trap == 1) return std::string(count, '\xFF');
    if (trap == 2) return std::string(count, '\0');
    const std::string unit = pattern.empty() ? std::string("\x01") : pattern;
    std::string bytes;
    while (bytes.size() < count)
        bytes += unit;
    bytes.resize(count);
    return bytes;
}

std::string FrontBytes(int trap, const std::string& pattern, std::size_t count) {
    std::string bytes = TrapBytes(trap, pattern, count + pattern.size());
    return bytes.substr(bytes.size() - count); // a whole copy ends right before the start
}

namespace {

// Small alphabets, so matches and near misses happen, with the awkward bytes among them: the
// end marks, case pairs under bit 5 below and above 0x80, the borrow byte 0x01.
const std::string Alphabets[] = {
    "ab",
    "abc",
    "aA@`",
    std::string("\x80\xA0\xC1\xE1"),
    std::string("a\xFF\x80X"),
    "X6789",
    std::string("z\x01\xFE"),
};

} // namespace

Draw DrawCase(const Subject& subject, std::uint32_t seed, std::uint64_t round) {
    Random random{(static_cast<std::uint64_t>(seed) << 32) ^ (round * 0xD1B54A32D192ED03ull)};
    random.Next();
    Draw d{};
    d.c.label = "draw " + std::to_string(round);
    const std::string& alphabet = Alphabets[random.Below(std::size(Alphabets))];
    const std::size_t kind = random.Below(100);
    const std::size_t textLength = kind < 80   ? random.Below(65)
                                   : kind < 97 ? random.Below(301)
                                               : 300 + random.Below(2701);
    d.c.text.resize(textLength);
    for (char& c : d.c.text)
        c = alphabet[random.Below(alphabet.size())];
    const ReadContract& contract = subject.contract;
    if (subject.routine != nullptr) {
        const std::size_t low = static_cast<std::size_t>(contract.minPatternLength);
        const std::size_t high = std::min(static_cast<std::size_t>(contract.maxPatternLength),
                                          std::max<std::size_t>(low, 24));
        std::size_t length = low + random.Below(high - low + 1);
        if (low == 0 && random.Below(4) != 0 && length == 0) length = 1; // empties now and then
        if (random.Below(8) == 0 && Admits(contract, textLength)) length = textLength;
        if (random.Below(3) != 0 && textLength >= length) {
            d.c.pattern = d.c.text.substr(random.Below(textLength - length + 1), length);
            if (length > 0 && random.Below(4) == 0)
                d.c.pattern[random.Below(length)] = alphabet[random.Below(alphabet.size())];
        } else {
            d.c.pattern.resize(length);
            for (char& c : d.c.pattern)
                c = alphabet[random.Below(alphabet.size())];
        }
        const std::int32_t n = static_cast<std::int32_t>(textLength);
        if (random.Below(2) == 0) d.c.start = static_cast<std::int32_t>(random.Below(n + 3)) - 1;
        if (d.c.start < 1 && n == 0) d.c.start = 1; // a continued search needs a text
        d.c.mode = static_cast<std::int32_t>(random.Below(4)) - 1;
    }
    d.textAlignment = random.Below(16);
    d.patternAlignment = random.Below(16);
    d.gap = random.Below(32);
    d.trap = static_cast<int>(random.Below(TrapKinds));
    d.front = random.Below(2) == 0;
    return d;
}

// ---- the stage families ----

namespace {

// A pattern and the crowd that nearly matches it everywhere: `unit` repeated, with the byte at
// `changed` made `other`. Every position of the crowd where the unit lines up with the pattern
// agrees with it in every byte but one, so a filter on any few of its bytes (the first and last,
// a pair, a rare byte alone) passes there unless it happens to look at that one.
struct CrowdShape {
    const char* name;
    const char* unit;
    std::size_t length, changed;
    char other;
};

// The changed byte late (a filter on the first bytes passes), early (in the first 8, where a
// filter looks for its rare byte), in the middle and in a 16-byte chunk past the first; on the
// last byte of a 16-byte chunk, so a verification by chunks pays the same for every failed
// candidate, those right before the match as well; crowds of one byte, two and four, a rare
// byte, high bytes, DNA's letters; patterns of 5 to 100 bytes, periodic and not.
const CrowdShape Shapes[] = {
    {"'a'x9 \"ba\"", "a", 11, 9, 'b'},          {"\"aaaba\"", "a", 5, 3, 'b'},
    {"'a'x15 \"ba\"", "a", 17, 15, 'b'},        {"'a'x20 'b' 'a'x19", "a", 40, 20, 'b'},
    {"'a'x98 \"ba\"", "a", 100, 98, 'b'},       {"'a'x95 'b' 'a'x4", "a", 100, 95, 'b'},
    {"\"abaaaba\"", "ab", 7, 3, 'a'},           {"\"ababababaaab\"", "ab", 12, 9, 'a'},
    {"\"ab\"x10 'b' ...", "ab", 33, 20, 'b'},   {"\"aabbabbbaa\"", "aabb", 10, 5, 'b'},
    {"'#'x10 \"x#\"", "#", 12, 10, 'x'},        {"FF 80 FF 80 80 ...", "\xFF\x80", 9, 4, '\x80'},
    {"\"ACGTACGAACGTAC\"", "ACGT", 14, 7, 'A'},
};

// The long texts' shapes: 'a'x9 "ba" and 'a'x15 "ba", one pattern up to 16 bytes and one
// longer (two ways to verify, in InstrFL: in words and in 16-byte chunks).
const CrowdShape& NineAs = Shapes[0];
const CrowdShape& FifteenAs = Shapes[2];

// The long texts' flawed crowds: the pattern is its unit repeated, the crowd the unit with a flaw
// at least once in every pattern length (FlawedCrowd). Every position in step with the unit
// agrees with the pattern in all its bytes but one or two, at places that move from each position
// to the next, so whichever few bytes a filter picks it passes most of them and the verification
// fails (tests/certify_cases_test.cpp): these spend a budget where the runs above may not (a
// filter that holds the pattern's odd byte skips a run of 'a' whole). Patterns of 11 bytes (in
// InstrFL, verified in words) and 20 (in 16-byte chunks); one value, two, and DNA's letters.
struct FlawedShape {
    const char* name;
    const char* unit;
    std::size_t length;
};
const FlawedShape FlawedShapes[] = {
    {"'a'x11", "a", 11},
    {"'a'x20", "a", 20},
    {"\"ab\"x10", "ab", 20},
    {"\"ACGT\"x5", "ACGT", 20},
};

std::string PatternOf(const CrowdShape& shape) {
    std::string pattern = Repeated(shape.unit, shape.length);
    pattern[shape.changed] = shape.other;
    return pattern;
}

// The pattern's smallest period: the shift by which it agrees with itself.
std::size_t PeriodOf(const std::string& pattern) {
    const std::size_t m = pattern.size();
    std::vector<std::size_t> border(m + 1, 0); // the longest proper border of each prefix
    for (std::size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && pattern[i] != pattern[k])
            k = border[k];
        if (pattern[i] == pattern[k]) ++k;
        border[i + 1] = k;
    }
    return m - border[m];
}

// A byte of the pattern other than `c`: so a changed byte is still one the filter looks for.
char OtherByte(const std::string& pattern, char c) {
    for (char b : pattern)
        if (b != c) return b;
    return Spacer;
}

// Two near misses one period apart: the pattern with its first byte changed, then, a period on,
// the pattern with the byte changed that lies right past the first one's end. A search that
// shifts by the period after matching the right part of the first takes the overlap as known;
// one that takes a byte too many reports the second.
std::string NearMissesOnePeriodApart(const std::string& pattern) {
    const std::size_t m = pattern.size(), period = PeriodOf(pattern);
    std::string bytes = pattern;
    bytes[0] = OtherByte(pattern, pattern[0]);
    bytes += pattern.substr(m - period);
    bytes[m] = OtherByte(pattern, pattern[m - period]);
    return bytes;
}

struct StageBuilder {
    const Subject& subject;
    std::vector<Case>& cases;
    int family;
    std::size_t spentWithin;

    void Add(std::string label, std::string text, const std::string& pattern) {
        if (!Admits(subject.contract, pattern.size())) return;
        Case c = Make(std::move(label), std::move(text), pattern);
        c.family = family;
        cases.push_back(std::move(c));
    }

    void AddLong(std::string label, const CrowdShape& shape, std::size_t length,
                 std::size_t matchAt) {
        const std::string pattern = PatternOf(shape);
        if (!Admits(subject.contract, pattern.size())) return;
        Case c = Make(std::move(label), {}, pattern);
        c.longLength = length;
        c.matchAt = matchAt;
        c.longUnit = shape.unit;
        c.family = family;
        cases.push_back(std::move(c));
    }

    // A flawed crowd of `length` bytes with the shape's pattern at `matchAt` (npos: nowhere).
    void AddFlawed(const FlawedShape& shape, std::size_t length, std::size_t matchAt) {
        const std::string pattern = Repeated(shape.unit, shape.length);
        if (!Admits(subject.contract, pattern.size())) return;
        const std::string where =
            matchAt == std::string::npos ? std::string("nowhere") : "at " + std::to_string(matchAt);
        Case c =
            Make(std::string(shape.name) + " " + where + " in " + std::to_string(length) +
                     " bytes of its crowd with a flaw in every " + std::to_string(shape.length),
                 {}, pattern);
        c.longLength = length;
        c.matchAt = matchAt;
        c.longUnit = shape.unit;
        c.flawsWithin = shape.length;
        c.family = family;
        cases.push_back(std::move(c));
    }

    // A case of the drawn text from `seed`, with the pattern at `matchAt` (npos: none planted)
    // and cut to `length` bytes (0: not cut).
    void AddDrawn(std::string label, std::uint64_t seed, const std::string& pattern,
                  std::size_t matchAt, std::size_t length = 0, bool sweep = false) {
        if (!Admits(subject.contract, pattern.size())) return;
        Case c = Make(std::move(label), {}, pattern);
        c.drawnSeed = seed;
        c.matchAt = matchAt;
        c.drawnLength = length;
        c.sweep = sweep;
        c.family = family;
        cases.push_back(std::move(c));
    }

    // Drawn texts, each from a fixed seed of its own, so the cases are the same in every run:
    // the match at a drawn place (past the first 4 KiB three times in four), ending at the
    // text's end, the pattern less its last byte at the end, or none planted; texts with the
    // match at each of 64 starts in a row past the first 4 KiB, one start in each place of a
    // 64-byte group; and texts that crowd a walk and then the next (DrawSweepBase), with the
    // match at every start from before the first crowd to past the last, so that some start
    // lies at each place where one walk hands over to the next.
    void Drawn() {
        constexpr std::size_t npos = std::string::npos;
        for (std::size_t index = 0; index < 1536; ++index) {
            const std::uint64_t seed = DrawnTag + index;
            const DrawnBase d = DrawnText(seed);
            Random random{~seed}; // where the match goes
            const std::size_t n = d.text.size(), m = d.pattern.size();
            const std::size_t at = random.Below(4) != 0 ? 4096 + random.Below(n - m - 4096 + 1)
                                                        : random.Below(n - m + 1);
            const std::string label = "drawn text " + std::to_string(index) + ": " + d.what;
            switch (random.Below(8)) {
            case 5:
                AddDrawn(label + ", the match at its end, " + std::to_string(at), seed, d.pattern,
                         at, at + m);
                break;
            case 6:
                AddDrawn(label + ", the pattern less its last byte at its end, " +
                             std::to_string(at),
                         seed, d.pattern, at, at + m - 1);
                break;
            case 7:
                AddDrawn(label + ", no match planted, " + std::to_string(n) + " bytes", seed,
                         d.pattern, npos);
                break;
            default:
                AddDrawn(label + ", the match at " + std::to_string(at) + " of " +
                             std::to_string(n) + " bytes",
                         seed, d.pattern, at);
            }
        }
        for (std::size_t index = 0; index < 48; ++index) {
            const std::uint64_t seed = DrawnTag + 0x10000 + index;
            const DrawnBase d = DrawnText(seed);
            Random random{~seed};
            const std::size_t n = d.text.size(), m = d.pattern.size();
            const std::size_t first = 4096 + random.Below(n - m - 4096 - 64 + 1);
            for (std::size_t at = first; at < first + 64; ++at)
                AddDrawn("drawn window " + std::to_string(index) + ": " + d.what +
                             ", the match at " + std::to_string(at) + " of " + std::to_string(n) +
                             " bytes",
                         seed, d.pattern, at);
        }
        for (std::size_t index = 0; index < 35; ++index) {
            const std::uint64_t seed = SweepTag + index;
            const DrawnBase d = DrawnText(seed);
            const std::size_t m = d.pattern.size();
            for (std::size_t at = SweepFrom - 64; at + m <= d.text.size() - 192; ++at)
                AddDrawn("drawn sweep " + std::to_string(index) + ": " + d.what +
                             ", the match at " + std::to_string(at),
                         seed, d.pattern, at, 0, true);
            // No match, the text cut at every length through the near misses: the zero lies
            // wherever a walk hands over to the next, before its first group or in it.
            for (std::size_t length = SweepFrom; length <= SweepFrom + 20 * (m + 8) + 128; ++length)
                AddDrawn("drawn sweep " + std::to_string(index) + ": " + d.what + ", cut to " +
                             std::to_string(length) + " bytes",
                         seed, d.pattern, npos, length, true);
        }
    }

    // Crowds of `piece` bytes, each followed by `gap` spacer bytes: with the match after
    // 0, 1, 2, ... of them (and a few bytes more of crowd, a different number each time), up to
    // 4 KiB of text; and the whole of it with no match.
    void Crowded(const CrowdShape& shape) {
        const std::string pattern = PatternOf(shape);
        const std::size_t m = pattern.size(), piece = m + 4;
        for (const std::size_t gap : {std::size_t{0}, m + 1, 3 * m + 1, 8 * m, 16 * m}) {
            const std::string unit = Repeated(shape.unit, piece) + std::string(gap, Spacer);
            const std::size_t pieces = std::min<std::size_t>(48, 4096 / unit.size());
            std::string text;
            for (std::size_t r = 0; r <= pieces; ++r) {
                const std::size_t more = (r * 7) % 16;
                Add(std::string(shape.name) + " after " + std::to_string(r) + " crowds of " +
                        std::to_string(piece) + " and " + std::to_string(gap) + " spacer bytes",
                    text + Repeated(shape.unit, more) + pattern + std::string(8, Spacer), pattern);
                text += unit;
            }
            Add(std::string(shape.name) + " nowhere in " + std::to_string(pieces + 1) +
                    " crowds of " + std::to_string(piece) + " and " + std::to_string(gap) +
                    " spacer bytes",
                text, pattern);
        }
    }

    // The match right after 0, 1, 2, ... bytes of crowd, to 64 past where the budget is spent.
    void BudgetSpent(const CrowdShape& shape) {
        const std::string pattern = PatternOf(shape);
        const std::string tail(40, Spacer);
        for (std::size_t n = 0; n <= spentWithin + 64; ++n)
            Add(std::string(shape.name) + " after " + std::to_string(n) + " bytes of crowd",
                Repeated(shape.unit, n) + pattern + tail, pattern);
    }

    // A crowd long enough to spend the budget, then what the fallback searches: the near misses
    // one period apart at every distance up to 48 from the crowd's end (after more crowd, or
    // after spacers), before the match; tails drawn from the pattern's bytes, for the shape's
    // pattern and for others the crowd nearly matches; a match more than 1 MiB past the crowd's
    // end.
    void FallbackTail(const CrowdShape& shape, std::size_t index) {
        const std::string pattern = PatternOf(shape);
        const std::size_t m = pattern.size();
        const std::string misses = NearMissesOnePeriodApart(pattern);
        for (int spacers = 0; spacers < 2; ++spacers) {
            for (std::size_t t = 0; t < std::min<std::size_t>(m + 16, 48); ++t) {
                const std::size_t crowd = spentWithin + 64 + (t % 16);
                const std::string before = spacers ? std::string(t, Spacer)
                                                   : Repeated(shape.unit, crowd + t).substr(crowd);
                Add(std::string(shape.name) + ": the budget spent, near misses one period apart " +
                        std::to_string(t) + " bytes after the crowd" +
                        (spacers ? " (spacers between)" : ""),
                    Repeated(shape.unit, crowd) + before + misses + std::string(8, Spacer) +
                        pattern + std::string(8, Spacer),
                    pattern);
            }
        }
        // A fixed seed of its own, so the cases are the same in every run and each is rebuilt
        // from its number.
        Random random{0x5354414745530000ull + index};
        for (int draw = 0; draw < 48; ++draw) {
            // Half the draws search the shape's pattern; the others one of 4 to 48 bytes that the
            // crowd nearly matches too, with a byte or two changed.
            std::string p = pattern;
            if (draw % 2 == 1) {
                p = Repeated(shape.unit, 4 + random.Below(45));
                for (std::size_t k = 1 + random.Below(2); k > 0; --k) {
                    const std::size_t at = random.Below(p.size());
                    p[at] = OtherByte(pattern, p[at]);
                }
            }
            const std::size_t crowd = spentWithin + 64 + random.Below(16);
            std::string tail;
            const std::size_t length = 16 + random.Below(1200);
            while (tail.size() < length) {
                const std::size_t what = random.Below(16);
                if (what == 0) {
                    tail += p;
                } else if (what <= 2) {
                    std::string miss = p;
                    const std::size_t at = random.Below(p.size());
                    miss[at] = OtherByte(pattern, miss[at]);
                    tail += miss;
                } else if (what == 3) {
                    tail += NearMissesOnePeriodApart(p);
                } else {
                    tail += pattern[random.Below(m)];
                }
            }
            Add(std::string(shape.name) + ": the budget spent, drawn tail " + std::to_string(draw) +
                    " of " + std::to_string(tail.size()) + " bytes",
                Repeated(shape.unit, crowd) + tail, p);
        }
    }
};

} // namespace

std::span<const StageFamily> StageFamilies(const Subject& subject) {
    if (subject.routine == nullptr) return {};
    return subject.routine->stages.families;
}

const char* StageFamilyName(StageFamily family) {
    switch (family) {
    case StageFamily::CrowdedCandidates:
        return "crowded candidates";
    case StageFamily::BudgetSpent:
        return "budget spent";
    case StageFamily::FallbackTail:
        return "fallback tail";
    case StageFamily::PastSixteenMiB:
        return "past 16 MiB after the fallback";
    case StageFamily::DrawnTexts:
        return "drawn texts";
    }
    return "?";
}

std::vector<Case> StageCases(const Subject& subject) {
    std::vector<Case> cases;
    const std::span<const StageFamily> families = StageFamilies(subject);
    const std::int32_t declared =
        subject.routine != nullptr ? subject.routine->stages.spentWithin : 0;
    const std::size_t spentWithin =
        declared > 0 ? static_cast<std::size_t>(std::min(declared, 4096)) : 1024;
    constexpr std::size_t M1 = std::size_t{1} << 20, M16 = std::size_t{1} << 24;
    for (std::size_t f = 0; f < families.size(); ++f) {
        StageBuilder build{subject, cases, static_cast<int>(f), spentWithin};
        switch (families[f]) {
        case StageFamily::CrowdedCandidates:
            for (const CrowdShape& shape : Shapes)
                build.Crowded(shape);
            break;
        case StageFamily::BudgetSpent:
            for (const CrowdShape& shape : Shapes)
                build.BudgetSpent(shape);
            break;
        case StageFamily::FallbackTail:
            for (std::size_t s = 0; s < std::size(Shapes); ++s)
                build.FallbackTail(Shapes[s], s);
            // A match more than 1 MiB past where the budget is spent: the fallback searches the
            // whole of the rest.
            for (const CrowdShape& shape : {NineAs, FifteenAs}) {
                const std::size_t at = M1 + spentWithin + 64;
                build.AddLong(std::string(shape.name) + " at " + std::to_string(at) + " in a crowd",
                              shape, at + shape.length + 16, at);
            }
            // And in the flawed crowds, which spend a budget whichever bytes the filter holds.
            for (const FlawedShape& shape : FlawedShapes) {
                const std::size_t at = M1 + spentWithin + 64;
                build.AddFlawed(shape, at + shape.length + 16, at);
            }
            break;
        case StageFamily::PastSixteenMiB: {
            // Across 2^24, past it, and none, in a crowd that spent the budget; each at one
            // alignment, for time (a call takes 0.15 s here, most of it the model's).
            const struct {
                const CrowdShape& shape;
                std::size_t at;
            } longCases[] = {{NineAs, M16 - 5},
                             {NineAs, M16 + 75},
                             {NineAs, std::string::npos},
                             {FifteenAs, M16 + 75}};
            for (const auto& l : longCases) {
                const std::string where = l.at == std::string::npos ? std::string("nowhere")
                                                                    : "at " + std::to_string(l.at);
                const std::size_t length =
                    l.at == std::string::npos ? M16 + 64 : l.at + l.shape.length + 16;
                build.AddLong(std::string(l.shape.name) + " " + where + " in a crowd of " +
                                  std::to_string(length) + " bytes",
                              l.shape, length, l.at);
            }
            // The same in flawed crowds, which spend a budget whichever bytes the filter holds (a
            // call takes about 0.15 s here, as above): across 2^24 and none in 'a'x11's, past it in
            // 'a'x20's and in "ab"x10's (a pattern of 20 bytes, of one value and of two).
            const FlawedShape &eleven = FlawedShapes[0], &twenty = FlawedShapes[1],
                              &pairs = FlawedShapes[2];
            build.AddFlawed(eleven, M16 + 64, M16 - 5);
            build.AddFlawed(eleven, M16 + 64, std::string::npos);
            for (const FlawedShape& shape : {twenty, pairs})
                build.AddFlawed(shape, M16 + 75 + shape.length + 16, M16 + 75);
            break;
        }
        case StageFamily::DrawnTexts:
            build.Drawn();
            break;
        }
    }
    return cases;
}
