// The real-text workloads: every found pattern occurs and every absent one does not, the texts
// are cut where they should be, the draws are the same on every run, and a user's text file is
// read or refused with a reason.
#include "corpus/workloads.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

namespace {

const std::vector<RealSet>& BuiltInSets() {
    static const std::vector<RealSet> sets = MakeRealSets(BuiltInTexts());
    return sets;
}

TEST(RealSets, EveryTextAtEverySizeFoundAndAbsentWithEveryLength) {
    std::set<std::string> names;
    for (const RealSet& set : BuiltInSets()) {
        names.insert(set.name + "/" + set.size);
        EXPECT_EQ(set.byLength.size(), std::size(RealPatternLengths))
            << set.name << "/" << set.size;
        for (std::size_t k = 0; k < set.byLength.size(); ++k) {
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
            EXPECT_LE(text.size(), std::stoul(w->size)) << w->name;
            EXPECT_GE(text.size(), std::stoul(w->size) / 2) << w->name;
            std::set<std::string_view> seen;
            std::int64_t bytes = 0;
            for (std::size_t k = 0; k < w->patterns.size(); ++k) {
                const std::string_view pattern(w->patterns[k]);
                ASSERT_EQ(pattern.size(), static_cast<std::size_t>(w->patternLength)) << w->name;
                EXPECT_TRUE(seen.insert(pattern).second) << w->name << " repeats " << pattern;
                const std::size_t first = text.find(pattern);
                EXPECT_EQ(first != std::string_view::npos, set.found) << w->name << " " << pattern;
                const std::size_t looked = set.found ? first + pattern.size() : text.size();
                EXPECT_EQ(w->patternBytes[k], static_cast<std::int64_t>(looked)) << w->name;
                bytes += w->patternBytes[k];
            }
            EXPECT_EQ(w->bytes, bytes) << w->name;
            // 64 patterns, or as many distinct ones as the text can give: found ones at most the
            // distinct strings of that length it holds (4 of one byte in DNA), and absent ones
            // of one byte at most the bytes it does not hold.
            std::size_t possible = PatternsPerRow;
            if (w->patternLength <= 2) {
                std::set<std::string_view> distinct;
                for (std::size_t i = 0; i + w->patternLength <= text.size(); ++i)
                    distinct.insert(text.substr(i, static_cast<std::size_t>(w->patternLength)));
                if (set.found) possible = std::min(possible, distinct.size());
                if (!set.found && w->patternLength == 1)
                    possible = std::min(possible, 255 - distinct.size());
            }
            EXPECT_EQ(w->patterns.size(), possible) << w->name << "/" << w->size;
        }
    }
}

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
        EXPECT_EQ(text.bytes.find('\0'), std::string::npos) << text.name;
        if (text.name == "source") {
            EXPECT_NE(text.bytes.find("std::int32_t InstrQV("), std::string::npos);
            EXPECT_GT(text.bytes.size(), 65536u);
        }
        if (text.name == "utf8") {
            EXPECT_NE(text.bytes.find("\xE6\x97\xA5"), std::string::npos);
        }
        if (text.name == "dna") {
            EXPECT_EQ(text.bytes.find_first_not_of("ACGT\n"), std::string::npos);
        }
    }
}

TEST(SizedText, RepeatsThenCutsAtTheLastLineEndUnlessThatLosesHalf) {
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

std::string WriteFile(const std::string& name, std::string_view bytes) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(ReadTextFile, NamesTheTextAfterTheFileAndCutsAtAZero) {
    RealText text;
    std::string error;
    ASSERT_TRUE(
        ReadTextFile(WriteFile("my text-1.txt", std::string("line\nmore\0tail", 14)), text, error))
        << error;
    EXPECT_EQ(text.name, "file_my_text_1_txt");
    EXPECT_EQ(text.bytes, "line\nmore");
}

TEST(ReadTextFile, RefusesAMissingAnEmptyAndAZeroFirstFileNamingIt) {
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
        std::string error;
        EXPECT_FALSE(ReadTextFile(c.path, text, error)) << c.path;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

} // namespace
