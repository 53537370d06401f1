// Two-Way (search/two_way.hpp) on its own: the first occurrence that std::string_view::find
// gives, for needles that take either branch (periodic, where a shift remembers what the last
// one matched, and not), and never a byte read outside the n text bytes and m pattern bytes.
#include "guard/bounded_arena.hpp"
#include "search/two_way.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace {

std::ptrdiff_t Search(std::string_view text, std::string_view pattern) {
    return instrbench::TwoWay(reinterpret_cast<const unsigned char*>(text.data()),
                              static_cast<std::ptrdiff_t>(text.size()),
                              reinterpret_cast<const unsigned char*>(pattern.data()),
                              static_cast<std::ptrdiff_t>(pattern.size()));
}

std::ptrdiff_t Model(std::string_view text, std::string_view pattern) {
    const std::size_t at = text.find(pattern);
    return at == std::string_view::npos ? -1 : static_cast<std::ptrdiff_t>(at);
}

std::string Repeat(std::string_view unit, std::size_t times) {
    std::string bytes;
    for (std::size_t i = 0; i < times; ++i)
        bytes += unit;
    return bytes;
}

const std::string A9ba = std::string(9, 'a') + "ba"; // not periodic: cut after the a's

struct Pair {
    std::string text, pattern;
};

// Needles of both branches (the comment after each says which), with the match at 0, at the
// end, in the middle, twice, or nowhere; behind near misses that test each shift.
const Pair Cases[] = {
    // periodic, period 4, cut after "ab"
    {"abaaaba", "abaaaba"},
    {"abaaabaaaba", "abaaaba"},
    {"xxabaaaba", "abaaaba"},
    {"abaaabbabaaabaaaba", "abaaaba"},
    {"abaaab", "abaaaba"},
    {"abaaabaabaaaba", "abaaaba"},
    {"abaaabaaabaaabaaabaaaba", "abaaaba"},
    // the right half matched, the left not: the match one period on, and the byte right past
    // what that shift may take as matched differs; then a mismatch in the right half, after
    // which nothing is remembered
    {"aaaaabaaaba", "abaaaba"},
    {"aaaaabababa", "abaaaba"},
    {"aaaaababbaaba", "abaaaba"},
    // not periodic: nine a's and "ba"
    {A9ba, A9ba},
    {std::string(20, 'a') + "ba", A9ba},
    {std::string(8, 'a') + "ba" + A9ba, A9ba},
    {std::string(9, 'a') + "aab" + A9ba, A9ba},
    {std::string(30, 'a'), A9ba},
    {Repeat("aaaaaaaaab", 5), A9ba},
    // "ab" repeated, periodic needles of period 2 and ones that are not
    {Repeat("ab", 10), "abab"},
    {Repeat("ab", 10), "babab"},
    {Repeat("ab", 10) + "a", Repeat("ab", 10) + "a"},
    {Repeat("ab", 10), Repeat("ab", 10) + "a"},
    {Repeat("ab", 10) + "b", "abb"},   // not periodic
    {Repeat("ab", 10) + "c", "ababc"}, // not periodic
    {Repeat("ab", 10), "abc"},         // not periodic, no match
    {Repeat("ab", 3) + "aab" + "abab", "ababab"},
    // periodic, period 3, and one byte repeated (period 1, no left half)
    {"aabaabaab", "aabaab"},
    {"aabaacaabaab", "aabaab"},
    {"babaabaab", "aabaab"},
    {"babaabbab", "aabaab"},
    {"babaabbaaab", "aabaab"},
    {"abaabaabaab", "abaabaab"},
    {std::string(12, 'z'), "zzzzz"},
    {"zzzzyzzzzzz", "zzzzz"},
    {"abcabdabcabcab", "abcabcab"},
    {"aacabcabcab", "abcabcab"},
    {"aacabcabaab", "abcabcab"},
    {"aacabcabaaaacab", "abcabcab"},
    // not periodic, the right half matched and the left not: the match right at the next shift
    {"aaba", "ba"},
    {"bacabc", "abc"},
    // not periodic: distinct bytes, bytes above 0x7F (the suffixes compare them unsigned), a zero
    // inside (a byte like any other here)
    {"the quick brown fox jumps over the lazy dog", "lazy"},
    {"the quick brown fox jumps over the lazy dog", "the"},
    {"the quick brown fox jumps over the lazy dog", "dog"},
    {"the quick brown fox jumps over the lazy dog", "cat"},
    {"GCTAGCTAGCTGCTAGC", "GCTAGC"},
    {"\x80\x7F\xFF\x80\x7F\xFF\x01", "\x7F\xFF\x01"},
    {"\xFF\xFE\xFF\xFE\xFF\xFD", "\xFF\xFE\xFF\xFD"},
    {std::string("ab\0cab\0d", 8), std::string("b\0d", 3)},
    // m == 1, m == n, m > n, an empty text
    {"abcabc", "c"},
    {"abcabc", "a"},
    {"abcabc", "x"},
    {"banana", "banana"},
    {"banana", "bananb"},
    {"banan", "banana"},
    {"", "a"},
};

TEST(TwoWay, FindsWhatStringViewFindFindsInTheTable) {
    for (const Pair& c : Cases)
        EXPECT_EQ(Search(c.text, c.pattern), Model(c.text, c.pattern))
            << "\"" << c.pattern << "\" in \"" << c.text << "\"";
}

TEST(TwoWay, AnEmptyPatternIsFoundAtZero) {
    EXPECT_EQ(Search("abc", std::string_view("x", 0)), 0);
    EXPECT_EQ(Search(std::string_view("x", 0), std::string_view("y", 0)), 0);
}

// Random texts and needles over alphabets of 2 to 4 bytes, where periodic needles and near
// misses abound; half the needles are cut from the text, some with one byte changed.
TEST(TwoWay, AgreesWithStringViewFindOnRandomSmallAlphabets) {
    const std::uint32_t seed = TestSeed();
    std::mt19937 random(seed);
    const std::string alphabets[] = {"ab", "abc", "\x01\xFF", "aab", "acgt"};
    auto below = [&](std::size_t n) {
        return static_cast<std::size_t>(random() % static_cast<std::uint32_t>(n));
    };
    for (int round = 0; round < 40000; ++round) {
        const std::string& alphabet = alphabets[below(std::size(alphabets))];
        std::string text(below(80), ' '), pattern(1 + below(16), ' ');
        for (char& c : text)
            c = alphabet[below(alphabet.size())];
        if (below(2) == 0 && pattern.size() <= text.size()) {
            pattern = text.substr(below(text.size() - pattern.size() + 1), pattern.size());
            if (below(4) == 0) pattern[below(pattern.size())] = alphabet[below(alphabet.size())];
        } else {
            for (char& c : pattern)
                c = alphabet[below(alphabet.size())];
        }
        ASSERT_EQ(Search(text, pattern), Model(text, pattern))
            << "\"" << pattern << "\" in \"" << text << "\": round " << round << " of seed " << seed
            << " (INSTRBENCH_SEED=" << seed << " runs it again)";
    }
}

// Each text and pattern placed twice: ending right at a no-access page, then starting right
// after one. A read of y[n] or x[m], or of a byte before either, faults (and under
// AddressSanitizer one past or before at any alignment is caught).
TEST(TwoWay, ReadsOnlyTheBytesItIsGiven) {
    static BoundedArena textArena(1 << 12), patternArena(1 << 12);
    for (const Pair& c : Cases) {
        for (const Anchor anchor : {Anchor::Back, Anchor::Front}) {
            // Against the back page the run must end on a 16-byte boundary.
            auto alignment = [&](std::size_t size) {
                return anchor == Anchor::Back ? (16 - size % 16) % 16 : std::size_t{0};
            };
            const char* text = textArena.Place(c.text, alignment(c.text.size()), anchor);
            const char* pattern =
                patternArena.Place(c.pattern, alignment(c.pattern.size()), anchor);
            EXPECT_EQ(Search({text, c.text.size()}, {pattern, c.pattern.size()}),
                      Model(c.text, c.pattern))
                << "\"" << c.pattern << "\" in \"" << c.text << "\"";
        }
    }
}

} // namespace
