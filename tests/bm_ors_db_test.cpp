#include "corpus/corpus.hpp"
#include "search/search.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(BMOrsDB, FindsTheTimedPatternsInMainstr) {
    EXPECT_EQ(BMOrsDB(Mainstr, TestSubEx, 8), 2420);
    EXPECT_EQ(BMOrsDB(Mainstr, TestSubDx, 8), 2488);
    EXPECT_EQ(BMOrsDB(Mainstr, TestSubXx, 8), 2486);
    // Again after another pattern: the table is rebuilt whole on every call.
    EXPECT_EQ(BMOrsDB(Mainstr, TestSubEx, 8), 2420);
}

TEST(BMOrsDB, PatternCopyIsTheSentinel) {
    const char* afterMainstr = Mainstr + std::strlen(Mainstr) + 1;
    EXPECT_EQ(BMOrsDB(TestSubEx, TestSubEx, 8), 0);     // a match at 0 that is also the copy
    EXPECT_EQ(BMOrsDB(afterMainstr, TestSubXx, 8), 0);  // nothing before the copy itself
    EXPECT_EQ(BMOrsDB(afterMainstr, TestSubEx, 8), 66); // the start of "X, of cabbag"
    EXPECT_EQ(BMOrsDB(SmSrcA, TestSubDx, 8), 4207);     // across every text up to Mainstr's tail
}

// Source and pattern in one buffer, the pattern's copy behind the source's zero.
std::int32_t Search(const std::string& source, const std::string& pattern) {
    std::string block = source + '\0' + pattern + '\0';
    return BMOrsDB(block.data(), block.data() + source.size() + 1,
                   static_cast<std::int32_t>(pattern.size()));
}

TEST(BMOrsDB, ResultRules) {
    const struct {
        std::string source, pattern;
        std::int32_t result;
    } cases[] = {
        {"xxabcdefghyyabcdefgh", "abcdefgh", 2}, // the first of two
        {"abcdefghxx", "abcdefgh", 0},           // at offset 0: reads as not found
        {"xxxxxxxxxx", "abcdefgh", 0},           // stopped by the copy
        {"", "abcdefgh", 0},
        {"aaaaaaaaab", "aaaaaaab", 2},          // overlapping a rejected window
        {"xabcabcabcabcd", "abcabcabcd", 4},    // n = 10: groups at 0, 6, 2
        {"--0123456789AB", "0123456789AB", 2},  // n = 12: groups at 0, 8, 4
        {"-0123456789ABC", "0123456789ABC", 1}, // n = 13: groups at 0, 9, 5, 1
        {"-0123X56789ABC", "0123456789ABC", 0}, // a difference only the group at 1 sees
        {"-0X23456789ABC", "0123456789ABC", 0},
        {"\xAA\xFF\x80\x01\x02\x03\x04\x05\x06", "\xFF\x80\x01\x02\x03\x04\x05\x06", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Search(c.source, c.pattern), c.result) << c.source << " / " << c.pattern;
}

TEST(BMOrsDB, ScansPastTheTextsZero) {
    // A copy of the pattern stored after the text's zero, before the pattern's own copy.
    std::string block = std::string("xy") + '\0' + "abcdefgh" + '\0' + "abcdefgh" + '\0';
    EXPECT_EQ(BMOrsDB(block.data(), block.data() + 12, 8), 3);
}

TEST(BMOrsDB, LongestPatternAndOutOfRangeLengths) {
    const std::string pattern(254, 'p');
    EXPECT_EQ(Search("q" + pattern, pattern), 1);
    EXPECT_EQ(Search("qq" + pattern.substr(1) + "z", pattern), 0);
    // Outside 8..254 nothing is read: null pointers prove it.
    for (std::int32_t n : {-1, 0, 7, 255, 1000})
        EXPECT_EQ(BMOrsDB(nullptr, nullptr, n), 0) << n;
}

} // namespace
