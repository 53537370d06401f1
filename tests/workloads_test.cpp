// The real-text workloads: every found pattern occurs and every absent one does not, the texts
// are cut where they should be, the draws are the same on every run, and a user's text file is
// read or refused with a reason.
#include "corpus/workloads.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace {

// Built on the first call and then shared by the tests, since drawing the sets anew for each would
// repeat the work. The reference stays good for the whole run, so views into the texts and
// patterns may be kept.
const std::vector<RealSet>& BuiltInSets() {
    static const std::vector<RealSet> sets = MakeRealSets(BuiltInTexts());
    return sets;
}

// Collects name/size pairs while checking each set, then asks for the 24 that four texts, three
// sizes and two kinds make. The second step only looks for missing rows: a further set would pass
// it, but must still carry every pattern length.
TEST(RealSets, EveryTextAtEverySizeFoundAndAbsentWithEveryLength) {
    std::set<std::string> names;
    for (const RealSet& set : BuiltInSets()) {
        names.insert(set.name + "/" + set.size);
        EXPECT_EQ(set.byLength.size(), std::size(RealPatternLengths))
            << set.name << "/" << set.size;
        for (std::size_t k = 0; k < set.byLength.size(); ++k) {
            // The length is appended to the set's name without a separator, so rows that differ
            // only in pattern length stay apart.
            EXPECT_EQ(set.byLength[k]->name, set.name + std::to_string(RealPatternLengths[k]));
            EXPECT_EQ(set.byLength[k]->size, set.size);
        }
    }
    for (const char* text : {"prose", "source", "dna", "utf8"})
        for (const char* size : {"4096", "65536", "1048576"})
            for (const char* kind : {"found", "absent"})
                EXPECT_TRUE(names.count(std::string("real_") + text + "_" + kind + "/" + size))
                    << text << " " << kind << " " << size;
}

TEST(RealSets, FoundPatternsOccurAbsentOnesDoNotAndNoneRepeats) {
    for (const RealSet& set : BuiltInSets()) {
        for (const auto& w : set.byLength) {
            const std::string_view text(w->text);
            // The size in the row's name is an upper bound here, not the exact length: a 4096 row
            // may hold from 2048 to 4096 bytes.
            EXPECT_LE(text.size(), std::stoul(w->size)) << w->name;
            EXPECT_GE(text.size(), std::stoul(w->size) / 2) << w->name;
            std::set<std::string_view> seen;
            std::int64_t bytes = 0;
            for (std::size_t k = 0; k < w->patterns.size(); ++k) {
                const std::string_view pattern(w->patterns[k]);
                ASSERT_EQ(pattern.size(), static_cast<std::size_t>(w->patternLength)) << w->name;
                // The views compare by content, so two separate copies of one pattern count as a
                // repeat.
                EXPECT_TRUE(seen.insert(pattern).second) << w->name << " repeats " << pattern;
                const std::size_t first = text.find(pattern);
                EXPECT_EQ(first != std::string_view::npos, set.found) << w->name << " " << pattern;
                // The bytes a search has to look at: up to the end of the first match, or the
                // whole text if there is none. A pattern of 8 bytes first found at 100 counts 108,
                // and the row's total is the sum over its patterns.
                const std::size_t looked = set.found ? first + pattern.size() : text.size();
                EXPECT_EQ(w->patternBytes[k], static_cast<std::int64_t>(looked)) << w->name;
                bytes += w->patternBytes[k];
            }
            EXPECT_EQ(w->bytes, bytes) << w->name;
            // 64 patterns, or as many distinct ones as the text can give: found ones at most the
            // distinct strings of that length it holds (4 of one byte in DNA), and absent ones
            // of one byte at most the bytes it does not hold.
            std::size_t possible = PatternsPerRow;
            // Short patterns are where a text can run out of distinct strings. The DNA text draws
            // on at most five byte values, so it holds at most 25 different pairs, fewer than a
            // full row. For longer patterns the full count is demanded without such a correction.
            if (w->patternLength <= 2) {
                std::set<std::string_view> distinct;
                for (std::size_t i = 0; i + w->patternLength <= text.size(); ++i)
                    distinct.insert(text.substr(i, static_cast<std::size_t>(w->patternLength)));
                if (set.found) possible = std::min(possible, distinct.size());
                // A pattern is a zero-terminated string, so only 255 byte values can serve. A text
                // that uses 200 of them would leave 55 absent patterns of one byte.
                if (!set.found && w->patternLength == 1)
                    possible = std::min(possible, 255 - distinct.size());
            }
            EXPECT_EQ(w->patterns.size(), possible) << w->name << "/" << w->size;
        }
    }
}

// Compares a second build in the same process with the shared one, so a generator whose state
// carried over from the first build would show up. The two builds own separate memory, hence the
// comparison by content and not by pointer.
TEST(RealSets, TheSameDrawsOnEveryRun) {
    const std::vector<RealSet> again = MakeRealSets(BuiltInTexts());
    ASSERT_EQ(again.size(), BuiltInSets().size());
    for (std::size_t s = 0; s < again.size(); ++s) {
        for (std::size_t k = 0; k < again[s].byLength.size(); ++k) {
            const Workload& a = *again[s].byLength[k];
            const Workload& b = *BuiltInSets()[s].byLength[k];
            ASSERT_EQ(a.patterns.size(), b.patterns.size()) << a.name;
            EXPECT_STREQ(a.text, b.text);
            for (std::size_t p = 0; p < a.patterns.size(); ++p)
                EXPECT_STREQ(a.patterns[p], b.patterns[p]) << a.name;
        }
    }
}

TEST(RealTexts, SourceHoldsTheProjectsCodeAndUtf8HasMultiByteCharacters) {
    for (const RealText& text : BuiltInTexts()) {
        // The workloads hand their texts on as zero-terminated strings, so a zero inside would end
        // the text early.
        EXPECT_EQ(text.bytes.find('\0'), std::string::npos) << text.name;
        if (text.name == "source") {
            EXPECT_NE(text.bytes.find("std::int32_t InstrQV("), std::string::npos);
            // Longer than the two smaller row sizes, so neither of them needs to repeat the text.
            EXPECT_GT(text.bytes.size(), 65536u);
        }
        if (text.name == "utf8") {
            // One three-byte UTF-8 character: the lead byte E6 and its two continuation bytes.
            EXPECT_NE(text.bytes.find("\xE6\x97\xA5"), std::string::npos);
        }
        if (text.name == "dna") {
            EXPECT_EQ(text.bytes.find_first_not_of("ACGT\n"), std::string::npos);
        }
    }
}

// Like BuiltInSets, one shared build that lives to the end of the run. The vector owns the
// workloads, so references and addresses taken from it stay valid across tests.
const std::vector<std::unique_ptr<Workload>>& StressWorkloads() {
    static const std::vector<std::unique_ptr<Workload>> all = MakeStressWorkloads();
    return all;
}

// The table picks rows by name and size, and each must have exactly the stated length, unlike the
// real-text sets, whose length may fall short. A row whose alphabet is null skips the check of the
// text's bytes.
TEST(StressWorkloads, EachTextHasItsSizeAndItsPatternAtTheEndOrNowhere) {
    const struct {
        const char* name;
        const char* size;
        const char* alphabet; // every byte of the text is one of these
        std::size_t patternLength;
    } cases[] = {
        {"filter_run_end", "65536", "za", 16},
        {"filter_run_absent", "1048576", "z", 16},
        {"filter_cycle_end", "1048576", "abcdefghijklmnopqrstuvwxyz", 32},
        {"filter_cycle_absent", "65536", "abcdefghijklmnopqrstuvwxyz", 32},
        {"filter_hex_end", "65536", "0123456789abcdef\n", 32},
        {"filter_hex_absent", "1048576", "0123456789abcdef\n", 32},
        {"filter_hexshort_end", "1048576", "0123456789abcdef\n", 16},
        {"filter_hexshort_absent", "65536", "0123456789abcdef\n", 16},
        {"prose_rare16_absent", "8388608", nullptr, 16},
    };
    std::set<std::string> names;
    for (const auto& w : StressWorkloads())
        names.insert(w->name + "/" + w->size);
    // The lookup below takes the first row of a given name and size, so a repeated one would hide
    // the other from the checks.
    EXPECT_EQ(names.size(), StressWorkloads().size()) << "a row name repeats";
    for (const auto& c : cases) {
        const std::string row = std::string(c.name) + "/" + c.size;
        const auto at = std::find_if(StressWorkloads().begin(), StressWorkloads().end(),
                                     [&](const auto& w) { return w->name + "/" + w->size == row; });
        ASSERT_NE(at, StressWorkloads().end()) << row;
        const Workload& w = **at;
        const std::string_view text(w.text);
        const std::string_view pattern(w.patterns.at(0));
        EXPECT_EQ(text.size(), std::stoul(c.size)) << row;
        // Whether the pattern ends the text or is absent, a search has to go through all of it, so
        // the whole length is counted.
        EXPECT_EQ(w.bytes, static_cast<std::int64_t>(text.size())) << row;
        EXPECT_EQ(pattern.size(), c.patternLength) << row;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w.text) % 64, 0u) << row;
        // The slash ties the test to the end of the name: "filter_run_end/65536" matches,
        // "filter_run_absent/1048576" does not.
        const bool atEnd = row.find("_end/") != std::string::npos;
        // Since find gives the first occurrence, this also rules out an earlier match. For
        // filter_run_end, 65536 bytes with a pattern of 16, the only place allowed is 65520.
        EXPECT_EQ(text.find(pattern), atEnd ? text.size() - pattern.size() : std::string::npos)
            << row;
        if (c.alphabet) {
            EXPECT_EQ(text.find_first_not_of(c.alphabet), std::string::npos) << row;
        }
    }
}

// Counts the places where a filter on the pattern's first and last byte would let a candidate
// through to a full comparison. The hex and prose rows are left out, as they make no such promise.
// In a cycle text of 65536 bytes a pattern of 32 has 65505 places, of which about 2519 pass; 2519
// * 27 is 68013, still above 65536. The factor 27 instead of 26 makes up for the places lost at
// the end.
TEST(StressWorkloads, FilterPatternsPassAFirstAndLastByteFilterNearlyEverywhere) {
    for (const auto& w : StressWorkloads()) {
        if (!w->name.starts_with("filter_run") && !w->name.starts_with("filter_cycle")) continue;
        const std::string_view text(w->text);
        const std::string_view pattern(w->patterns.at(0));
        std::size_t passes = 0;
        for (std::size_t i = 0; i + pattern.size() <= text.size(); ++i)
            passes += text[i] == pattern.front() && text[i + pattern.size() - 1] == pattern.back();
        // A run of 'z': every place; the alphabet: one in 26.
        EXPECT_GE(passes * 27, text.size()) << w->name << "/" << w->size;
    }
}

// continueAt holds the start of each successive search: first 0, then the end of every match, so
// it has one entry more than there are matches. Matches that overlap the one before are not
// counted.
TEST(StressWorkloads, TheFrequentPatternIsSearchedFromEachMatchToTheNext) {
    const auto at = std::find_if(StressWorkloads().begin(), StressWorkloads().end(),
                                 [](const auto& w) { return w->name == "prose_frequent4"; });
    ASSERT_NE(at, StressWorkloads().end());
    const Workload& w = **at;
    const std::string_view text(w.text);
    const std::string_view pattern(w.patterns.at(0));
    EXPECT_EQ(w.size, "65536");
    EXPECT_EQ(text.size(), 65536u);
    ASSERT_GE(w.continueAt.size(), 2u);
    EXPECT_EQ(w.continueAt.front(), 0);
    // Each call starts behind the match the one before found; the last finds nothing.
    for (std::size_t k = 1; k < w.continueAt.size(); ++k) {
        const std::size_t from = static_cast<std::size_t>(w.continueAt[k - 1]);
        // A match at 100 must make the next entry 100 plus the pattern's length.
        EXPECT_EQ(text.find(pattern, from) + pattern.size(),
                  static_cast<std::size_t>(w.continueAt[k]));
    }
    EXPECT_EQ(text.find(pattern, static_cast<std::size_t>(w.continueAt.back())),
              std::string_view::npos);
    // About one match every hundred bytes.
    const std::size_t matches = w.continueAt.size() - 1;
    // For 65536 bytes the two bounds allow 505 to 727 matches.
    EXPECT_GT(matches, text.size() / 130);
    EXPECT_LT(matches, text.size() / 90);
    // The other workloads search from their text's start.
    for (const auto& other : StressWorkloads()) {
        // Compared by address, so only the very workload examined above is exempt.
        if (other.get() != &w) {
            EXPECT_TRUE(other->continueAt.empty()) << other->name;
        }
    }
}

TEST(StressWorkloads, TheSameBytesOnEveryRun) {
    const std::vector<std::unique_ptr<Workload>> again = MakeStressWorkloads();
    // Must hold before the loop, which indexes both lists with the same k.
    ASSERT_EQ(again.size(), StressWorkloads().size());
    for (std::size_t k = 0; k < again.size(); ++k) {
        EXPECT_STREQ(again[k]->text, StressWorkloads()[k]->text) << again[k]->name;
        EXPECT_STREQ(again[k]->patterns.at(0), StressWorkloads()[k]->patterns.at(0));
    }
}

// Checks the texts themselves first, then the sets made from them. The table's order must be that
// of ScriptTexts, as both are walked with one index.
TEST(ScriptTexts, CyrillicAndCjkAtOneMiBWithEveryLengthFoundAndAbsent) {
    const std::vector<RealText> texts = ScriptTexts();
    ASSERT_EQ(texts.size(), 2u);
    const struct {
        const char* name;
        const char* letter;        // a character the text must hold
        unsigned char leadAtLeast; // the least lead byte of its multi-byte characters
    } cases[] = {{"cyrillic", "\xD0\xB2" /* в */, 0xD0}, {"cjk", "\xE7\x9A\x84" /* 的 */, 0xE1}};
    for (std::size_t k = 0; k < texts.size(); ++k) {
        EXPECT_EQ(texts[k].name, cases[k].name);
        EXPECT_NE(texts[k].bytes.find(cases[k].letter), std::string::npos) << cases[k].name;
        EXPECT_EQ(texts[k].bytes.find('\0'), std::string::npos);
        std::size_t wide = 0;
        // Continuation bytes in UTF-8 lie between 0x80 and 0xBF and ASCII lies below them, so a
        // byte at or above either threshold is a lead byte. The sum therefore counts characters,
        // not bytes.
        for (char c : texts[k].bytes)
            wide += static_cast<unsigned char>(c) >= cases[k].leadAtLeast;
        // Most characters are letters of the script, not spaces or punctuation.
        EXPECT_GT(wide * 4, texts[k].bytes.size() / (k == 0 ? 2 : 3)) << cases[k].name;
    }
    EXPECT_EQ(texts[1].bytes.find(' '), std::string::npos) << "CJK sentences have no spaces";
    EXPECT_EQ(ScriptTexts()[1].bytes, texts[1].bytes);

    const std::vector<RealSet> sets = MakeRealSets(texts, ScriptTextSizes);
    // Two texts, each found and absent, at a single size.
    ASSERT_EQ(sets.size(), 4u);
    for (const RealSet& set : sets) {
        EXPECT_EQ(set.size, "1048576");
        ASSERT_EQ(set.byLength.size(), std::size(RealPatternLengths)) << set.name;
        for (const auto& w : set.byLength) {
            const std::string_view text(w->text);
            EXPECT_GE(text.size(), 1048576u / 2);
            EXPECT_LE(text.size(), 1048576u);
            for (const char* pattern : w->patterns)
                EXPECT_EQ(text.find(pattern) != std::string_view::npos, set.found)
                    << w->name << " " << pattern;
        }
    }
}

TEST(SizedText, RepeatsThenCutsAtTheLastLineEndUnlessThatLosesHalf) {
    // In the second row the text repeated to 8 bytes is "ab\ncd\nab", and cutting after the last
    // line end leaves 6, more than half. In the last row the same cut would leave 2 of 10 bytes,
    // so the text is cut at exactly 10 instead.
    const struct {
        const char* text;
        std::size_t size;
        const char* sized;
    } cases[] = {
        {"ab\ncd\n", 6, "ab\ncd\n"},         // exact
        {"ab\ncd\n", 8, "ab\ncd\n"},         // repeated, cut after the last whole line
        {"abcdefgh\n", 6, "abcdef"},         // the only line end is past the size: cut exactly
        {"abc", 7, "abcabca"},               // no line end at all
        {"a\nbcdefghij", 10, "a\nbcdefghi"}, // the line end would leave less than half
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizedText(c.text, c.size), c.sized) << c.text << " at " << c.size;
}

// Binary mode keeps line ends as given on every platform, and the explicit length lets zero bytes
// through. The temporary stream is closed at the end of its statement, so the file is complete
// before the path is returned.
std::string WriteFile(const std::string& name, std::string_view bytes) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(ReadTextFile, NamesTheTextAfterTheFileAndCutsAtAZero) {
    RealText text;
    std::string error;
    // The length 14 is needed because a string made from the literal alone would stop at the zero.
    // Of those 14 bytes the 9 before the zero are kept. In the name, the space, the hyphen and the
    // dot each become '_', and the directory is dropped.
    ASSERT_TRUE(
        ReadTextFile(WriteFile("my text-1.txt", std::string("line\nmore\0tail", 14)), text, error))
        << error;
    EXPECT_EQ(text.name, "file_my_text_1_txt");
    EXPECT_EQ(text.bytes, "line\nmore");
}

TEST(ReadTextFile, RefusesAMissingAnEmptyAndAZeroFirstFileNamingIt) {
    // The two files are written while the table is being filled, so they exist before the loop
    // starts. The first path is never written.
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {::testing::TempDir() + "no_such_text_file", "cannot open"},
        {WriteFile("empty_text_file", ""), "is empty"},
        {WriteFile("zero_first_file", std::string("\0abc", 4)), "starts with a zero byte"},
    };
    for (const auto& c : cases) {
        RealText text;
        // Fresh for each case, so a message left from the case before cannot satisfy the checks
        // below.
        std::string error;
        EXPECT_FALSE(ReadTextFile(c.path, text, error)) << c.path;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

} // namespace
