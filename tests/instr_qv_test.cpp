#include "corpus/corpus.hpp"
#include "search/search.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    std::string source;
    std::string pattern;
    std::int32_t result;
};

// Small texts of the block search's rules, each placed on a 16-byte boundary.
TEST(InstrQV, EndBlockRules) {
    const Case cases[] = {
        {"abXaX6", "X6", 5},             // first candidate fails, the next one matches
        {"abcX", "X6", 0},               // the candidate's next byte is the zero
        {"abcX", "X", 4},                // one character: no word compare
        {"", "X", 0},                    // the end mark at bit 0, no candidate
        {"X", "X", 1},                   // the candidate is the last byte before the zero
        {"aaaaaaaaaaaaaaaX", "X", 16},   // match on a block's last byte
        {"aaaaaaaaaaaaaaaX6", "X6", 16}, // ... with its rest in the next block
        {"aaaaaaaaaaaaaaaX67890", "X67890", 16},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaX", "X", 33},
        {"X6789X67890", "X67890", 6}, // byte compare from pattern byte 5 rejects the first
        {"X678X6789", "X6789", 5},    // the word compare of 4 bytes rejects the first
        {"ab", "abc", 0},
        {"\xAA\xAA\x80", "\x80", 3}, // high bytes are neither candidates nor end marks
    };
    for (const Case& c : cases) {
        PlacedText source(c.source, 0);
        PlacedText pattern(c.pattern, 0);
        EXPECT_EQ(InstrQV(1, source.get(), pattern.get(), 0), c.result)
            << '"' << c.source << "\" / \"" << c.pattern << '"';
    }
}

TEST(InstrQV, PatternBehindTheZeroIsNotFound) {
    // "X67890" right after the zero, in the same block: the candidate lies above the end mark.
    for (std::size_t offset = 0; offset < 16; ++offset) {
        PlacedText source("1234x", offset, "X67890");
        for (const char* pattern : {"X", "X6", "X67890"}) {
            PlacedText p(pattern, 0);
            EXPECT_EQ(InstrQV(1, source.get(), p.get(), 0), 0) << offset << " " << pattern;
        }
    }
}

TEST(InstrQV, FirstByte0xFFEndsTheWalkAtTheFirst0xFF) {
    const Case cases[] = {
        {"\x41\xFF\x42\xFF\x41", "\xFF\x41", 0}, // occurs at 4, but the walk ended at 2
        {"\x41\xFF\x41", "\xFF\x41", 2},
        {"\xFF", "\xFF", 1},
        {"abc", "\xFF", 0},
        {std::string(20, 'a') + "\xFF", "\xFF", 21},
    };
    for (const Case& c : cases) {
        PlacedText source(c.source, 3);
        PlacedText pattern(c.pattern, 0);
        EXPECT_EQ(InstrQV(1, source.get(), pattern.get(), 0), c.result);
    }
}

TEST(InstrQV, EmptyPatternGivesZero) {
    PlacedText source("abc", 0);
    PlacedText pattern("", 0);
    EXPECT_EQ(InstrQV(1, source.get(), pattern.get(), 0), 0);
}

TEST(InstrQV, StartAndModeAreNotRead) {
    PlacedText source("abcABC", 0);
    PlacedText pattern("BC", 0);
    for (std::int32_t start : {-5, 0, 1, 4, 99})
        for (std::int32_t mode : {0, 1, 2, -1})
            EXPECT_EQ(InstrQV(start, source.get(), pattern.get(), mode), 5);
}

// The same text at every distance from a 16-byte boundary gives the same result: matches in
// block 1, on a block's last byte, and among the bytes that block 2 repeats.
TEST(InstrQV, EveryPlacementGivesTheSameResult) {
    const std::string text = "0123456789abcdefghijXklmnopqrstuvwXyz-X6-";
    const struct {
        const char* pattern;
        std::int32_t result;
    } cases[] = {{"X", 21}, {"Xk", 21}, {"Xy", 35},      {"X6-", 39},    {"X6", 39},
                 {"0", 1},  {"f", 16},  {"fg", 16},      {"fghijX", 16}, {"g", 17},
                 {"-", 38}, {"Q", 0},   {"Xyz-X6-", 35}, {"Xyz-X6-!", 0}};
    for (std::size_t offset = 0; offset < 16; ++offset) {
        PlacedText source(text, offset);
        for (const auto& c : cases) {
            PlacedText pattern(c.pattern, 0);
            EXPECT_EQ(InstrQV(1, source.get(), pattern.get(), 0), c.result)
                << "offset " << offset << " pattern " << c.pattern;
        }
    }
}

TEST(InstrQV, MatchStartingInTheRepeatedBytesOfBlock2) {
    // Source m bytes past a boundary: block 2 starts 16 - m bytes in and repeats m bytes.
    for (std::size_t m = 1; m < 16; ++m) {
        const std::size_t at = 16 - m; // first repeated byte, 0-based
        for (std::size_t k = 0; k < m; ++k) {
            std::string text(40, 'a');
            text[at + k] = 'Z';
            text[at + k + 1] = 'q';
            PlacedText source(text, m);
            PlacedText pattern("Zq", 0);
            EXPECT_EQ(InstrQV(1, source.get(), pattern.get(), 0),
                      static_cast<std::int32_t>(at + k + 1))
                << "m " << m << " k " << k;
        }
    }
}

TEST(InstrQV, CorpusEdgeCases) {
    EXPECT_EQ(InstrQV(1, SmSrcU, SmPat7, 0), 59);
    for (const char* p : {SmPat1, SmPat2, SmPat3, SmPat4, SmPat5, SmPat6})
        EXPECT_EQ(InstrQV(1, SmSrcU, p, 0), 15) << p;
    for (const char* p : {SmPat1, SmPat2, SmPat3, SmPat4, SmPat5, SmPat6, SmPat7})
        EXPECT_EQ(InstrQV(1, SmSrcA, p, 0), 0) << p;
    for (const char* s : {SmSrcU2, SmSrcU3, SmSrcU15})
        EXPECT_EQ(InstrQV(1, s, SmPat5, 0), 15);
    EXPECT_EQ(InstrQV(1, Mainstr, TestSubEx, 0), 2421);
    EXPECT_EQ(InstrQV(1, Mainstr, TestSubDx, 0), 2489);
    EXPECT_EQ(InstrQV(1, Mainstr, TestSubXx, 0), 2487);
}

} // namespace
