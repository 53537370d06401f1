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

std::string TextOf(const Case& c) {
    if (c.longLength == 0) return c.text;
    std::string text = Filler(c.pattern.empty() ? std::string("X6789") : c.pattern, c.longLength);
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
