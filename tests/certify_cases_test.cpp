// The certificate's flawed crowds (certify/cases.hpp): long texts that spend a filtered search's
// verification budget whichever of the pattern's bytes its filter picks, with the pattern only
// where the case puts it. And its drawn texts, drawn again the same from each case, with the
// first match where the case says.
#include "certify/cases.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

std::string Repeated(const std::string& unit, std::size_t count) {
    std::string bytes;
    while (bytes.size() < count)
        bytes += unit;
    bytes.resize(count);
    return bytes;
}

// The text of a flawed crowd of `unit`, its pattern of `m` bytes at `matchAt` (npos: nowhere).
Case FlawedCase(const std::string& unit, std::size_t m, std::size_t length, std::size_t matchAt) {
    Case c;
    c.pattern = Repeated(unit, m);
    c.longUnit = unit;
    c.longLength = length;
    c.matchAt = matchAt;
    c.flawsWithin = m;
    return c;
}

TEST(FlawedCrowd, HoldsThePatternOnlyWhereTheCasePutsIt) {
    constexpr std::size_t none = std::string::npos;
    const struct {
        const char* unit;
        std::size_t m, length, matchAt;
    } cases[] = {
        {"a", 11, 5000, none},    {"a", 11, 5000, 0},     {"a", 11, 5000, 1},
        {"a", 11, 5000, 4989},    {"a", 20, 5000, 3001},  {"ab", 20, 5000, none},
        {"ab", 20, 5000, 2000},   {"ab", 20, 5000, 2001}, {"ACGT", 20, 5000, none},
        {"ACGT", 20, 5000, 4963}, {"ACGT", 5, 5000, 777}, {"ab", 2, 5000, 100},
    };
    for (const auto& c : cases) {
        const Case flawed = FlawedCase(c.unit, c.m, c.length, c.matchAt);
        const std::string text = TextOf(flawed);
        EXPECT_EQ(text.size(), c.length);
        EXPECT_EQ(text.find(flawed.pattern), c.matchAt)
            << c.unit << " x " << c.m << ", the pattern put at " << c.matchAt;
    }
}

// A filter of any 4 of the pattern's bytes, each compared at its own distance from a start:
// more than half the crowd's starts in step with its unit pass it, and each of them then fails
// in the verification. So the budget is spent however a filter chooses or widens (on the bytes
// where its last candidates failed, say): the place of the flaw moves from start to start.
TEST(FlawedCrowd, WhicheverFourBytesAFilterPicksMostOfTheCrowdPassesIt) {
    constexpr std::size_t m = 20;
    for (const std::string unit : {"a", "ab", "ACGT"}) {
        const Case flawed = FlawedCase(unit, m, 2048, std::string::npos);
        const std::string text = TextOf(flawed);
        const std::string& pattern = flawed.pattern;
        std::size_t starts = 0;
        for (std::size_t q = 0; q + m <= text.size(); q += unit.size())
            ++starts;
        std::size_t fewest = starts;
        for (std::size_t a = 0; a < m; ++a)
            for (std::size_t b = a + 1; b < m; ++b)
                for (std::size_t c = b + 1; c < m; ++c)
                    for (std::size_t d = c + 1; d < m; ++d) {
                        std::size_t passed = 0;
                        for (std::size_t q = 0; q + m <= text.size(); q += unit.size())
                            passed += text[q + a] == pattern[a] && text[q + b] == pattern[b] &&
                                      text[q + c] == pattern[c] && text[q + d] == pattern[d];
                        if (passed < fewest) fewest = passed;
                    }
        EXPECT_GT(2 * fewest, starts) << unit << ": " << fewest << " of " << starts;
    }
}

// The stages check's drawn texts for an entry that names them alone: cases rebuilt from their
// seeds (a replay of case K draws its text again), each holding its pattern first where the
// case puts it, so a sweep over starts tries every start as the first match.
std::vector<Case> DrawnCases() {
    static const StageFamily drawn[] = {StageFamily::DrawnTexts};
    static const RoutineEntry entry{
        .name = "Drawn", .search = nullptr, .model = nullptr, .stages = {.families = drawn}};
    return StageCases({entry.name, entry.contract, &entry});
}

TEST(DrawnTexts, HoldTheirPatternFirstWhereTheCasePutsIt) {
    const std::vector<Case> cases = DrawnCases();
    ASSERT_FALSE(cases.empty());
    std::map<std::uint64_t, std::size_t> sweeps; // a sweep's cases, by seed
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        ASSERT_NE(c.drawnSeed, 0u) << c.label;
        const std::string text = TextOf(c);
        EXPECT_EQ(text.size(),
                  c.drawnLength != 0 ? c.drawnLength : std::max(text.size(), std::size_t{4608}))
            << c.label;
        if (c.sweep) ++sweeps[c.drawnSeed];
        // Drawn again, the same bytes, whichever case came before.
        if (k % 997 == 0) {
            const Case& other = cases[(k * 7919) % cases.size()];
            (void)TextOf(other);
            EXPECT_EQ(TextOf(c), text) << c.label;
        }
        // The first match is the planted one, or one that the planted copy makes with the bytes
        // before it (a piece of the pattern less its last byte, then the copy); a pattern of
        // fewer than 8 bytes may also occur by chance.
        const std::size_t m = c.pattern.size(), first = text.find(c.pattern);
        if (m < 8 && !c.sweep) continue;
        if (c.matchAt != std::string::npos && c.matchAt + m <= text.size()) {
            ASSERT_EQ(text.compare(c.matchAt, m, c.pattern), 0) << c.label;
            EXPECT_LE(first, c.matchAt) << c.label;
            EXPECT_GT(first + m, c.matchAt) << c.label;
        } else {
            EXPECT_EQ(first, std::string::npos) << c.label;
        }
    }
    // Each sweep goes over more than a thousand starts and lengths in a row.
    EXPECT_GE(sweeps.size(), std::size_t{30});
    for (const auto& [seed, count] : sweeps)
        EXPECT_GT(count, std::size_t{1000}) << std::hex << seed;
}

} // namespace
