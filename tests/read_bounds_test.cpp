// Each routine against a guard page placed exactly where its read contract in the routine list
// ends: one byte more would fault. The bounds come from the list's data, never from here.
#include "console/console.hpp"
#include "routines/routines.hpp"
#include "search/search.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

const ReadContract& ContractOf(const char* name) {
    for (const RoutineEntry& entry : MeasuredRoutines())
        if (std::strcmp(entry.name, name) == 0) return entry.contract;
    throw std::logic_error(std::string("not in the routine list: ") + name);
}

std::size_t PastZeroOf(const char* name) {
    for (const LengthEntry& entry : MeasuredLengths())
        if (std::strcmp(entry.name, name) == 0) return static_cast<std::size_t>(entry.pastZero);
    throw std::logic_error(std::string("not in the length counts: ") + name);
}

// What a contract lets a routine read past the zero of a text of `length` bytes that starts
// `alignment` bytes past a 16-byte boundary (only the address is used, never the bytes).
std::size_t ReadableAfterZeroAt(const ReadContract& contract, std::size_t alignment,
                                std::size_t length) {
    alignas(16) static const char boundary[16] = {};
    return ReadableAfterTextZero(contract, boundary + alignment, length);
}

// A pattern whose storage ends where InstrQV's contract lets it read (its first 5 bytes, however
// short it is), at a guard page.
struct GuardedPattern {
    GuardedRegion region;
    const char* pattern;
    explicit GuardedPattern(const std::string& text)
        : pattern(region.PlaceAtEnd(text,
                                    ReadableAfterPatternZero(ContractOf("InstrQV"), text.size()))) {
    }
};

// The guard page starts at the first 16-byte boundary at or above the contract's bound: the
// zero's aligned block, the 16 bytes from the source's start, the 3 bytes after the zero. So a
// read of any aligned block past the zero's own (or past the first block) faults.
TEST(ReadBounds, InstrQVReadsNoBlockPastTheZerosOwn) {
    const ReadContract& contract = ContractOf("InstrQV");
    GuardedRegion region;
    const std::string patterns[] = {"X", "X6", "X67890", "a", "\xFF"};
    for (const std::string& patternText : patterns) {
        GuardedPattern pattern(patternText);
        for (std::size_t length = 0; length < 40; ++length) {
            // A text ending in a candidate, so the last word compare reads past the zero.
            std::string text(length, 'a');
            if (length > 0) text[length - 1] = 'X';
            for (std::size_t m = 0; m < 16; ++m) {
                const std::size_t zero = m + length; // from the boundary below the source
                const std::size_t bound = zero + 1 + ReadableAfterZeroAt(contract, m, length);
                const std::size_t guard = (bound + 15) / 16 * 16;
                const char* source = region.PlaceAtEnd(text, guard - zero - 1);
                ASSERT_EQ(reinterpret_cast<std::uintptr_t>(source) % 16, m);
                const std::int32_t expected = patternText == "X" && length > 0
                                                  ? static_cast<std::int32_t>(length)
                                              : patternText == "a" && length > 1 ? 1
                                                                                 : 0;
                EXPECT_EQ(InstrQV(1, source, pattern.pattern, 0), expected)
                    << "pattern " << patternText << " length " << length << " at +" << m;
            }
        }
    }
}

// The tests that call InstrQV, InstrFL, InString and TextLength directly place their texts
// with PlacedText: its slack must hold everything the list's contracts let them read.
TEST(ReadBounds, PlacedTextsSlackCoversTheContractsOfTheRoutinesItIsHandedTo) {
    for (const char* name : {"InstrQV", "InstrFL", "InString"}) {
        const ReadContract& contract = ContractOf(name);
        for (std::size_t offset = 0; offset < 16; ++offset) {
            for (std::size_t length = 0; length < 80; ++length) {
                const PlacedText text(std::string(length, 'a'), offset);
                EXPECT_GE(text.ReadableAfterZero(),
                          ReadableAfterTextZero(contract, text.get(), length))
                    << name << " text of " << length << " at +" << offset;
                EXPECT_GE(text.ReadableAfterZero(), ReadableAfterPatternZero(contract, length))
                    << name << " pattern of " << length << " at +" << offset;
            }
        }
    }
    const PlacedText text("abc", 0);
    EXPECT_GE(text.ReadableAfterZero(), PastZeroOf("TextLength"));
}

TEST(ReadBounds, TextLengthReadsAtMostThreeBytesPastTheZero) {
    GuardedRegion region;
    for (std::size_t length = 0; length < 24; ++length) {
        const char* text = region.PlaceAtEnd(std::string(length, 'z'), PastZeroOf("TextLength"));
        EXPECT_EQ(TextLength(text), static_cast<std::int32_t>(length));
    }
}

TEST(ReadBounds, ByteLengthReadsNothingPastTheZero) {
    GuardedRegion region;
    for (std::size_t length = 0; length < 24; ++length) {
        const char* text = region.PlaceAtEnd(std::string(length, 'z'), PastZeroOf("ByteLength"));
        EXPECT_EQ(ByteLength(text), static_cast<std::int32_t>(length));
    }
}

TEST(ReadBounds, InstrRefReadsNothingPastEitherZero) {
    GuardedRegion sourceRegion, patternRegion;
    const struct {
        const char* source;
        const char* pattern;
        std::int32_t mode;
        std::int32_t result;
    } cases[] = {{"abcab", "ab", 0, 1}, {"xxxxab", "abc", 0, 0}, {"xxxxa", "ab", 0, 0},
                 {"abcd", "d", 0, 4},   {"ABC", "bc", 1, 2},     {"abc", "x", 2, 0},
                 {"", "ab", 0, 0},      {"a", "a", 0, 1}};
    const ReadContract& contract = ContractOf("InstrRef");
    ASSERT_EQ(contract.textBlock, 0); // so the text's reach does not depend on its address
    for (const auto& c : cases) {
        const std::size_t length = std::strlen(c.source);
        const char* source =
            sourceRegion.PlaceAtEnd(c.source, ReadableAfterZeroAt(contract, 0, length));
        const char* pattern = patternRegion.PlaceAtEnd(
            c.pattern, ReadableAfterPatternZero(contract, std::strlen(c.pattern)));
        EXPECT_EQ(InstrRef(1, source, pattern, c.mode), c.result) << c.source << " / " << c.pattern;
    }
}

TEST(ReadBounds, InStringReadsAtMostThreeBytesPastEachZero) {
    GuardedRegion sourceRegion, patternRegion;
    const struct {
        const char* source;
        const char* pattern;
        std::int32_t result;
    } cases[] = {{"xxab", "ab", 3}, {"abc", "c", 3}, {"xxxxaaa", "aab", 0}, {"", "a", -1}};
    const ReadContract& contract = ContractOf("InString");
    ASSERT_EQ(contract.textBlock, 0); // so the text's reach does not depend on its address
    for (const auto& c : cases) {
        const std::size_t length = std::strlen(c.source);
        const char* source =
            sourceRegion.PlaceAtEnd(c.source, ReadableAfterZeroAt(contract, 0, length));
        const char* pattern = patternRegion.PlaceAtEnd(
            c.pattern, ReadableAfterPatternZero(contract, std::strlen(c.pattern)));
        EXPECT_EQ(InString(1, source, pattern), c.result) << c.source << " / " << c.pattern;
    }
}

TEST(ReadBounds, BMOrsDBReadsThroughTheByteAfterThePatternAndNoFurther) {
    ASSERT_TRUE(ContractOf("BMOrsDB").patternCopyAfterText); // through the copy's zero, no more
    GuardedRegion region;
    for (const std::string& text :
         {std::string("xxxxxxxxxxxx"), std::string("xxabcdefghxx"), std::string("")}) {
        const std::string pattern = "abcdefgh";
        const std::string block = text + '\0' + pattern; // the pattern's zero is the last byte
        const char* source = region.PlaceAtEnd(block, 0);
        const std::int32_t expected = text == "xxabcdefghxx" ? 2 : 0;
        EXPECT_EQ(BMOrsDB(source, source + text.size() + 1, 8), expected) << text;
    }
}

} // namespace
