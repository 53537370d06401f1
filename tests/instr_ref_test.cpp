#include "search/search.hpp"

#include <gtest/gtest.h>

namespace {

struct Call {
    std::int32_t start;
    const char* source;
    const char* pattern;
    std::int32_t mode;
    std::int32_t result;
};

TEST(InstrRef, FirstMatchAtOrAfterTheStart) {
    const Call calls[] = {
        {1, "", "abc", 0, 0},
        {1, "", "a", 0, 0},
        {1, "ab", "abc", 0, 0},
        {1, "xab", "ab", 0, 2},
        {2, "abc", "ab", 0, 0},
        {4, "abc", "c", 0, 0},
        {4, "abc", "bc", 0, 0},
        {4, "abcabc", "c", 0, 6},
        {3, "abcabc", "c", 0, 3},
        {1, "abc", "abc", 0, 1},
        {1, "aab", "ab", 0, 2},
        {1, "aaab", "aab", 0, 2},
        {1, "\x80\xFF\x80", "\xFF\x80", 0, 2},
    };
    for (const Call& c : calls)
        EXPECT_EQ(InstrRef(c.start, c.source, c.pattern, c.mode), c.result)
            << c.source << " / " << c.pattern << " start " << c.start;
}

TEST(InstrRef, FoldModes) {
    const Call calls[] = {
        {1, "ABC", "bc", 1, 2}, // mode 1: bit 5 on both sides of every compare
        {1, "ABC", "b", 1, 0},  // one character: always exact
        {1, "x\x40y", "x\x60", 1, 1},
        {1, "ABC", "bC", 2, 2}, // other modes: only the first character folds
        {1, "ABC", "bc", 2, 0},
        {1, "ABC", "bC", -1, 2},
        {1, "ABC", "bc", -1, 0},
        {1, "ABC", "bC", 0, 0}, // mode 0: exact
        {1, "\x81\x82", "\xA1\x82", 2, 1},
    };
    for (const Call& c : calls)
        EXPECT_EQ(InstrRef(c.start, c.source, c.pattern, c.mode), c.result)
            << c.source << " / " << c.pattern << " mode " << c.mode;
}

TEST(InstrRef, ZeroEndsACandidateUnderEveryMask) {
    // With the rest mask 0x20 a bare OR would make the zero equal a space.
    for (std::int32_t mode : {0, 1, 2}) {
        EXPECT_EQ(InstrRef(1, "ab", "b ", mode), 0) << mode;
        EXPECT_EQ(InstrRef(1, "ab", "ab ", mode), 0) << mode;
        EXPECT_EQ(InstrRef(1, "xab c", "b ", mode), 3) << mode;
    }
    EXPECT_EQ(InstrRef(1, "a", " ", 1), 0); // the one-character path never folds
}

// LastMatchPos is shared by every call, so its tests run as one sequence from a known match.
TEST(InstrRef, StartBelowOneContinuesBehindTheLastMatch) {
    EXPECT_EQ(InstrRef(1, "abcabc", "bc", 0), 2);
    EXPECT_EQ(InstrRef(0, "abcabc", "bc", 0), 5);
    EXPECT_EQ(InstrRef(0, "abcabc", "bc", 0), 0); // no match: LastMatchPos stays 5
    EXPECT_EQ(InstrRef(-3, "abcabcbc", "bc", 0), 7);

    EXPECT_EQ(InstrRef(1, "aaa", "aa", 0), 1); // overlapping matches are found
    EXPECT_EQ(InstrRef(0, "aaa", "aa", 0), 2);
    EXPECT_EQ(InstrRef(0, "aaa", "aa", 0), 0);

    EXPECT_EQ(InstrRef(1, "xxbcx", "bc", 0), 3);
    EXPECT_EQ(InstrRef(4, "abcabc", "c", 0), 6);       // one-character matches leave it alone
    EXPECT_EQ(InstrRef(0, "xxxxbcbc", "bc", 0), 5);    // from offset 3, LastMatchPos above
    EXPECT_EQ(InstrRef(0, "0123456789c", "c", 0), 11); // one character, from offset 5
    EXPECT_EQ(InstrRef(0, "01234c", "c", 0), 6);       // the byte at offset 5 itself
}

TEST(InstrRef, EmptyPatternGivesZero) {
    EXPECT_EQ(InstrRef(1, "abc", "", 0), 0);
}

} // namespace
