// The read contracts as the headers tell them to a reader (search/search.hpp,
// console/console.hpp) and as the routine list holds them: every number in a routine's "Reads"
// sentences must be one the list's data gives, phrase by phrase, so neither can drift alone.
#include "routines/routines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The comment block right above `std::int32_t name(`, its lines joined by single spaces.
std::string CommentAbove(const std::string& header, const std::string& name) {
    std::istringstream lines(header);
    std::vector<std::string> block;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("std::int32_t " + name + "(", 0) == 0) break;
        if (line.rfind("//", 0) == 0)
            block.push_back(line.substr(line.size() > 2 && line[2] == ' ' ? 3 : 2));
        else
            block.clear();
    }
    if (!lines) return "";
    std::string joined;
    for (const std::string& text : block)
        joined += (joined.empty() ? "" : " ") + text;
    return joined;
}

const RoutineEntry* Find(const char* name) {
    for (const RoutineEntry& entry : MeasuredRoutines())
        if (std::strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
}

// The most bytes past the zero that the contract lets a routine read, over every text length
// and alignment that can reach it.
std::int32_t FurthestPastTextZero(const ReadContract& contract) {
    alignas(64) static const char line[256] = {};
    std::size_t furthest = 0;
    for (std::size_t offset = 0; offset < 64; ++offset)
        for (std::size_t length = 0; length < 128; ++length)
            furthest = std::max(furthest, ReadableAfterTextZero(contract, line + offset, length));
    return static_cast<std::int32_t>(furthest);
}

// A phrase of a routine's comment, with `#` standing for the number the list's data gives.
struct Phrase {
    const char* routine;
    const char* text;
    std::function<std::int32_t(const ReadContract&)> number;
};

const Phrase Phrases[] = {
    {"InstrQV", "the pattern's first # bytes", [](const ReadContract& c) { return c.patternHead; }},
    {"InstrQV", "the # bytes from its first byte",
     [](const ReadContract& c) { return c.textHead; }},
    {"InstrQV", "the #-byte-aligned block that holds its zero",
     [](const ReadContract& c) { return c.textBlock; }},
    {"InstrQV", "the # bytes after the zero", [](const ReadContract& c) { return c.pastTextZero; }},
    // A candidate on the text's last byte compares the 4 bytes from it: 3 of them past the zero.
    {"InstrQV", "a candidate's #-byte word",
     [](const ReadContract& c) { return c.pastTextZero + 1; }},
    {"InstrQV", "at most # bytes past the zero", FurthestPastTextZero},
    {"InstrFL", "the # bytes from its first byte",
     [](const ReadContract& c) { return c.textHead; }},
    {"InstrFL", "the #-byte-aligned block that holds its zero",
     [](const ReadContract& c) { return c.textBlock; }},
    {"InstrFL", "to # bytes past its zero",
     [](const ReadContract& c) { return c.pastPatternZero; }},
    // A 16-byte load that holds the pattern's zero at its first byte reads 15 past it.
    {"InstrFL", "counted # bytes at a time",
     [](const ReadContract& c) { return c.pastPatternZero + 1; }},
    {"InString", "up to # bytes past each zero",
     [](const ReadContract& c) { return c.pastTextZero; }},
    {"InString", "up to # bytes past each zero",
     [](const ReadContract& c) { return c.pastPatternZero; }},
    {"BMOrsDB", "An `n` below # or above",
     [](const ReadContract& c) { return c.minPatternLength; }},
    {"BMOrsDB", "or above # returns 0", [](const ReadContract& c) { return c.maxPatternLength; }},
};

// Phrases without a number, and what the list's data must then say.
struct Fact {
    const char* routine;
    const char* text;
    std::function<bool(const ReadContract&)> holds;
};

bool ReadsNothingPastAZero(const ReadContract& c) {
    return c.textHead == 0 && c.textBlock == 0 && c.pastTextZero == 0 && c.patternHead == 0 &&
           c.pastPatternZero == 0 && !c.patternCopyAfterText;
}

const Fact Facts[] = {
    {"InstrRef", "Reads: nothing past either text's zero", ReadsNothingPastAZero},
    {"InstrFL", "never a byte before its first",
     [](const ReadContract& c) { return c.pastTextZero == 0 && c.patternHead == 0; }},
    {"BMOrsDB", "through the byte just after the pattern's n-th byte, and no further",
     [](const ReadContract& c) {
         return c.patternCopyAfterText && c.textHead == 0 && c.textBlock == 0 &&
                c.pastTextZero == 0;
     }},
};

std::string WithNumber(const char* phrase, std::int32_t number) {
    std::string text = phrase;
    text.replace(text.find('#'), 1, std::to_string(number));
    return text;
}

TEST(ContractProse, EveryNumberInTheReadsSentencesIsTheListsOwn) {
    const std::string search = ReadFile(INSTRBENCH_SOURCE_DIR "/search/search.hpp");
    ASSERT_FALSE(search.empty()) << "cannot read " INSTRBENCH_SOURCE_DIR "/search/search.hpp";
    for (const char* routine : {"InstrQV", "InstrFL", "InstrRef", "BMOrsDB", "InString"}) {
        const RoutineEntry* entry = Find(routine);
        ASSERT_NE(entry, nullptr) << routine;
        const std::string comment = CommentAbove(search, routine);
        const std::size_t reads = comment.find("Reads");
        ASSERT_NE(reads, std::string::npos) << routine << " has no \"Reads\" sentence";
        std::string unexplained = comment.substr(reads);
        for (const Phrase& phrase : Phrases) {
            if (std::strcmp(phrase.routine, routine) != 0) continue;
            const std::string expected = WithNumber(phrase.text, phrase.number(entry->contract));
            EXPECT_NE(comment.find(expected), std::string::npos)
                << routine << ": the header should say \"" << expected << "\" by the list's data\n"
                << comment;
            for (std::size_t at; (at = unexplained.find(expected)) != std::string::npos;)
                unexplained.erase(at, expected.size());
        }
        for (const Fact& fact : Facts) {
            if (std::strcmp(fact.routine, routine) != 0) continue;
            EXPECT_NE(comment.find(fact.text), std::string::npos) << routine << ": " << fact.text;
            EXPECT_TRUE(fact.holds(entry->contract))
                << routine << ": the header says \"" << fact.text << "\"; the list disagrees";
        }
        EXPECT_EQ(unexplained.find_first_of("0123456789"), std::string::npos)
            << routine << ": a number in its \"Reads\" sentences that no phrase here ties to "
            << "the list: \"" << unexplained << "\"";
    }
}

TEST(ContractProse, TheLengthCountsSayWhatTheListHolds) {
    const std::string console = ReadFile(INSTRBENCH_SOURCE_DIR "/console/console.hpp");
    ASSERT_FALSE(console.empty());
    for (const LengthEntry& length : MeasuredLengths()) {
        const std::string comment = CommentAbove(console, length.name);
        const std::string expected =
            length.pastZero == 0 ? std::string("Reads nothing past the zero")
                                 : WithNumber("Reads up to # bytes past the zero", length.pastZero);
        EXPECT_NE(comment.find(expected), std::string::npos)
            << length.name << ": the header should say \"" << expected << "\"\n"
            << comment;
    }
}

} // namespace
