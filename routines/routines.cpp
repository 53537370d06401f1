// Our routines: an adapter, a model, a read contract and known answers per entry. The field's
// routines (peers/) and a routine of your own (see examples/my_search.cpp) each register from a
// file of their own.
#include "routines/routines.hpp"

#include "console/console.hpp"
#include "search/search.hpp"

#include <string_view>

namespace {

std::int32_t Position(std::size_t offset) {
    return offset == std::string_view::npos ? 0 : static_cast<std::int32_t>(offset) + 1;
}

std::string_view Text(const SearchCall& call) {
    return std::string_view(call.text);
}
std::string_view Pattern(const SearchCall& call) {
    return std::string_view(call.pattern, static_cast<std::size_t>(call.patternLength));
}

// ---- ours ----

std::int32_t CallInstrQV(const SearchCall& c) {
    return InstrQV(c.start, c.text, c.pattern, c.mode);
}

// Every 0xFF byte is an end mark when the pattern starts with 0xFF: only the text's first 0xFF
// byte can then match. Start and mode are not read.
std::int32_t InstrQVModel(const SearchCall& c) {
    if (c.patternLength == 0) return 0;
    if (static_cast<unsigned char>(c.pattern[0]) != 0xFF) return FirstMatch(c);
    const std::size_t first = Text(c).find('\xFF');
    if (first == std::string_view::npos) return 0;
    return Text(c).substr(first).starts_with(Pattern(c)) ? Position(first) : 0;
}

std::int32_t CallInstrFL(const SearchCall& c) {
    return InstrFL(c.start, c.text, c.pattern, c.mode);
}

std::int32_t CallInstrRef(const SearchCall& c) {
    return InstrRef(c.start, c.text, c.pattern, c.mode);
}

// The model's copy of InstrRef's LastMatchPos.
std::int32_t ModelLastMatchPos = 0;

void ResetInstrRef() {
    InstrRef(1, "ab", "ab", 0); // a match at 1 leaves LastMatchPos at 1
    ModelLastMatchPos = 1;
}

// Fold masks by mode; a start below 1 continues behind the last match of two or more
// characters; one character is compared exactly and leaves the last match alone.
std::int32_t InstrRefModel(const SearchCall& c) {
    const std::string_view text = Text(c), pattern = Pattern(c);
    if (pattern.empty()) return 0;
    const std::size_t s = static_cast<std::size_t>(c.start >= 1 ? c.start - 1 : ModelLastMatchPos);
    if (pattern.size() == 1) return Position(text.find(pattern[0], s));
    const unsigned firstMask = c.mode == 0 ? 0x00 : 0x20;
    const unsigned restMask = c.mode == 1 ? 0x20 : 0x00;
    auto same = [](char a, char b, unsigned mask) {
        return (static_cast<unsigned char>(a) | mask) == (static_cast<unsigned char>(b) | mask);
    };
    for (std::size_t i = s; i + pattern.size() <= text.size(); ++i) {
        bool match = same(text[i], pattern[0], firstMask);
        for (std::size_t j = 1; match && j < pattern.size(); ++j)
            match = same(text[i + j], pattern[j], restMask);
        if (match) {
            ModelLastMatchPos = static_cast<std::int32_t>(i) + 1;
            return ModelLastMatchPos;
        }
    }
    return 0;
}

std::int32_t CallInString(const SearchCall& c) {
    return InString(c.start, c.text, c.pattern);
}

// -2 for a start below 1, -1 when the pattern is not shorter than the text, -2 for a start past
// the last place the pattern fits, in that order.
std::int32_t InStringModel(const SearchCall& c) {
    const std::int32_t length = static_cast<std::int32_t>(Text(c).size());
    if (c.start < 1) return -2;
    if (c.patternLength >= length) return -1;
    if (c.start > length - c.patternLength + 1) return -2;
    if (c.patternLength == 0) return 0;
    return Position(Text(c).find(Pattern(c), static_cast<std::size_t>(c.start - 1)));
}

std::int32_t CallBMOrsDB(const SearchCall& c) {
    return BMOrsDB(c.text, c.pattern, c.patternLength);
}

// The first occurrence anywhere from the text's first byte up to the pattern's copy (the text's
// zero is not special); one at the copy itself, or at offset 0, gives 0.
std::int32_t BMOrsDBModel(const SearchCall& c) {
    const std::int32_t n = c.patternLength;
    if (n < 8 || n > 254) return 0;
    const std::size_t d = static_cast<std::size_t>(c.pattern - c.text);
    const std::string_view block(c.text, d + static_cast<std::size_t>(n));
    const std::size_t p = block.find(Pattern(c));
    return (p == d || p == 0) ? 0 : static_cast<std::int32_t>(p);
}

// The usual rule, but an empty pattern is turned away with 0 before the walk.
std::int32_t FirstMatchEmptyGivesZero(const SearchCall& c) {
    return c.patternLength == 0 ? 0 : FirstMatch(c);
}

// ---- known answers, worked out by hand from each routine's rules ----

const KnownAnswer FirstMatchTable[] = {
    {"xab", "ab", 1, 0, 2},
    {"abab", "ab", 1, 0, 1},
    {"aab", "ab", 1, 0, 2},
    {"ab", "abc", 1, 0, 0},
    {"", "a", 1, 0, 0},
    {"abcdefgh", "abcdefgh", 1, 0, 1},
    {"ABC", "bc", 1, 0, 0},             // exact bytes
    {"a\xFF\x80", "\xFF\x80", 1, 0, 2}, // high bytes like any other
    {"xxab", "ab", 3, 2, 3},            // start and mode are not read
};

const KnownAnswer InstrQVAnswers[] = {
    {"abXaX6", "X6", 1, 0, 5},
    {"ab\xFFX\xFFX6", "\xFFX6", 1, 0, 0}, // only the first 0xFF can match
    {"A\xFF\x41", "\xFF\x41", 1, 0, 2},
    {"ab\xFF", "\xFF", 1, 0, 3},
    {"\xFF\xFF", "\xFF\xFF", 1, 0, 1},
    {"abXaX6", "X6", 7, 3, 5}, // start and mode are not read
    {"ab", "abc", 1, 0, 0},
    {"aaaaaaaaaaaaaaaX6", "X6", 1, 0, 16},
    {"abc", "", 1, 0, 0}, // an empty pattern is turned away before the walk
};

const KnownAnswer InStringAnswers[] = {
    {"abc", "abc", 1, 0, -1}, // not shorter than the text, even when equal
    {"abcd", "abc", 1, 0, 1},  {"abcd", "abc", 2, 0, 0},
    {"abcd", "abc", 3, 0, -2}, {"xxab", "ab", 3, 0, 3},
    {"xxab", "ab", 4, 0, -2},  {"", "a", 0, 0, -2}, // the start is checked before the lengths
    {"", "a", 1, 0, -1},       {"ab", "abcdef", 0, 0, -2},
    {"abc", "c", 3, 0, 3},     {"ABC", "bc", 1, 0, 0},
};

// A start below 1 right after the reset continues behind its match at 1: from the second byte.
const KnownAnswer InstrRefAnswers[] = {
    {"ABC", "bc", 1, 1, 2}, // mode 1 folds every compare
    {"ABC", "bC", 1, 2, 2}, // other modes only the first character's
    {"ABC", "bc", 1, 2, 0},
    {"ABC", "bC", 1, -1, 2},
    {"ABC", "bC", 1, 0, 0}, // mode 0 is exact
    {"ABC", "b", 1, 1, 0},  // one character: always exact
    {"abcabc", "c", 4, 0, 6},
    {"abc", "bc", 3, 0, 0},
    {"abab", "ab", 0, 0, 3},
    {"ab", "ab", 0, 0, 0},
    {"ab", "b ", 1, 1, 0},               // the zero never equals a folded space
    {"x\x80\xC1y", "\xA0\xE1", 1, 1, 2}, // bit 5 pairs high bytes too: 0x80 with 0xA0
    {"abc", "", 1, 0, 0},                // an empty pattern is turned away
};

// Found from the text's first byte up to the pattern's copy, the zero not special; the copy
// itself and offset 0 give 0. The result is 0-based.
const KnownAnswer BMOrsDBAnswers[] = {
    {"xxabcdefghxx", "abcdefgh", 1, 0, 2},
    {"abcdefghxx", "abcdefgh", 1, 0, 0},   // offset 0 reads as not found
    {"nothing here", "abcdefgh", 1, 0, 0}, // stops on the copy
    {"xabcdefgh", "abcdefgh", 1, 0, 1},
    {"abcdefghxxabcdefgh", "abcdefgh", 1, 0, 0}, // the first occurrence decides, at offset 0
};

// ---- the list ----

constinit const RoutineEntry Entries[] = {
    // Reads 16 bytes from the text's start, through the end of its zero's aligned block and 3
    // bytes past the zero; always the pattern's first 5 bytes.
    {.name = "InstrQV",
     .search = CallInstrQV,
     .model = InstrQVModel,
     .contract = {.textHead = 16,
                  .textBlock = 16,
                  .pastTextZero = 3,
                  .patternHead = 5,
                  .minPatternLength = 0},
     .knownAnswers = InstrQVAnswers},
    // Reads 16 bytes from the text's start and through the end of its zero's aligned block,
    // nothing before the start; the pattern up to 15 bytes past its zero.
    {.name = "InstrFL",
     .search = CallInstrFL,
     .model = FirstMatchEmptyGivesZero,
     .contract = {.textHead = 16, .textBlock = 64, .pastPatternZero = 15, .minPatternLength = 0},
     .knownAnswers = FirstMatchTable,
     // Its budget: 64 failed candidates ahead of one per 8 bytes walked. A crowd with one in
     // every 4 bytes spends it by byte 512, and the first 64-byte group lies up to 64 + m bytes
     // in. Most of the families' runs no longer spend it (the filter holds a byte of the
     // pattern's that the run lacks); the short, dense crowds and the long flawed crowds do
     // (tests/faults/RESULTS.md, faults 24 to 27).
     .stages = {.families = AllStageFamilies, .spentWithin = 640}},
    {.name = "InString",
     .search = CallInString,
     .model = InStringModel,
     .contract = {.pastTextZero = 3, .pastPatternZero = 3, .minPatternLength = 0},
     .knownAnswers = InStringAnswers},
    // Reads nothing past either zero while the start stays inside the text or on its zero; a
    // start past the zero is the caller's to prevent (the routine does not test it and reads
    // on), so every caller of this entry, the fuzzer among them, keeps the start there.
    {.name = "InstrRef",
     .search = CallInstrRef,
     .model = InstrRefModel,
     .contract = ExactBoundsAnyPattern,
     .reset = ResetInstrRef,
     .knownAnswers = InstrRefAnswers},
    {.name = "BMOrsDB",
     .search = CallBMOrsDB,
     .model = BMOrsDBModel,
     .contract = {.patternCopyAfterText = true, .minPatternLength = 8, .maxPatternLength = 254},
     .knownAnswers = BMOrsDBAnswers},
};

const LengthEntry Lengths[] = {
    {"TextLength", TextLength, 3},
    {"ByteLength", ByteLength, 0},
};

} // namespace

std::span<const RoutineEntry> OurRoutines() {
    return Entries;
}

std::span<const LengthEntry> MeasuredLengths() {
    return Lengths;
}

std::span<const KnownAnswer> FirstMatchAnswers() {
    return FirstMatchTable;
}

std::int32_t FirstMatch(const SearchCall& call) {
    return Position(Text(call).find(Pattern(call)));
}
