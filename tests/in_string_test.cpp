/*
 * Checks InString's results for short strings, bad arguments and three patterns deep in a corpus
 * text. A positive result is a 1-based position, 0 means not found, and negative values reject the
 * arguments.
 */
#include "corpus/corpus.hpp"
#include "search/search.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace {

TEST(InString, ResultsAndArgumentChecks) {
    const struct {
        // Starts are 1-based, yet results count from the source's beginning: start 3 in "xxab"
        // finds "ab" at 3, not 1.
        std::int32_t start;
        const char* source;
        const char* pattern;
        // A start below 1 gives -2 before lengths matter; then a pattern not shorter than the
        // source gives -1; then a start past the last fit gives -2. For "abcd" and "abc" that fit
        // is 4 - 3 + 1 = 2, so start 3 gives -2.
        std::int32_t result;
    } cases[] = {
        {1, "abc", "abc", -1}, // not shorter than the source, even when equal
        {1, "abcd", "abc", 1},
        {2, "abcd", "abc", 0},
        {3, "abcd", "abc", -2},
        {1, "", "a", -1},
        {0, "", "a", -2},
        {-7, "", "a", -2},
        {0, "ab", "abcdef", -2}, // the start is checked before the lengths
        {1, "ab", "abcdef", -1},
        {0, "abcdef", "b", -2},
        {-2147483647 - 1, "abc", "b", -2},
        {3, "xxab", "ab", 3},
        {4, "xxab", "ab", -2},
        {1, "xxxxaaa", "aab", 0}, // the last position fails in the backward compare
        {1, "abc", "c", 3},
        {3, "abc", "c", 3},
        {4, "abc", "c", -2},
        {1, "ABC", "bc", 0}, // exact bytes
        {1, "a\xFF\x80", "\xFF\x80", 2},
        {1, "abc", "", 0},
        {0, "abc", "", -2},
        {1, "", "", -1},
        {4, "abc", "", 0},
        {5, "abc", "", -2},
    };
    for (const auto& c : cases) {
        // Differing offsets keep the two strings from sharing one placement.
        PlacedText source(c.source, 1);
        PlacedText pattern(c.pattern, 2);
        EXPECT_EQ(InString(c.start, source.get(), pattern.get()), c.result)
            << c.source << " / " << c.pattern << " start " << c.start;
    }
}

TEST(InString, TimedPatternsInMainstr) {
    EXPECT_EQ(InString(1, Mainstr, TestSubE), 2421);
    EXPECT_EQ(InString(1, Mainstr, TestSubD), 2489);
    EXPECT_EQ(InString(1, Mainstr, TestSubX), 2487);
}

} // namespace
