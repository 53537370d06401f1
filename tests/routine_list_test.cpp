// The routine list: every entry swept at all 16 alignments with its readable bytes ending
// exactly where its contract says (a guard page at the next 16-byte boundary, the gap poisoned
// under AddressSanitizer), with traps behind the zeros, against its model; and the models held
// to known answers, so a mistake shared by a routine and its model cannot hide.
#include "routines/routines.hpp"
#include "tests/support/bounded_arena.hpp"
#include "tests/support/contract_placement.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

const RoutineEntry* Find(const char* name) {
    for (const RoutineEntry& entry : MeasuredRoutines())
        if (std::strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
}

// Calls `entry` on `text` and `pattern` placed at the bound of its contract, with `behind`
// repeated in every byte that it may read past a zero; returns the result, after checking it
// against the model.
std::int32_t BoundedCall(const RoutineEntry& entry, const std::string& text,
                         const std::string& pattern, std::size_t alignment,
                         const std::string& behind, std::int32_t start = 1, std::int32_t mode = 0) {
    static BoundedArena textArena(1 << 14), patternArena(1 << 14);
    auto fill = [&](std::size_t count) {
        std::string bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes += behind.empty() ? '\0' : behind[i % behind.size()];
        return bytes;
    };
    const PlacedCall placed = PlaceForContract(entry.contract, textArena, patternArena, text,
                                               pattern, alignment, (alignment * 7) % 16, 3, fill);
    const char* placedText = placed.text;
    const char* placedPattern = placed.pattern;
    const std::int32_t length = static_cast<std::int32_t>(pattern.size());
    const CheckedResult result =
        CheckedCall(entry, SearchCall{placedText, placedPattern, length, start, mode, nullptr});
    EXPECT_EQ(result.got, result.expected)
        << entry.name << " on \"" << text << "\" for \"" << pattern << "\" at +" << alignment;
    return result.got;
}

TEST(RoutineList, EveryRoutineKeepsItsContractAtEveryAlignment) {
    const struct {
        std::string text, pattern;
    } cases[] = {
        {"12345678901234x6789?12345678901234x678901234", "X67890"}, // the pattern right behind
        {"abcdefghijX678klmnop", "X678"}, // in the bytes block 2 repeats, at some placements
        {"aaaaaX", "X6"},                 // a candidate in the last bytes
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "aaaaaaab"},
        {"", "Duplicate inc"},
        {"Short test with match string at end: Here it is", "Here it is"},
        {"ab", "abcdefghij"},
        {"x", "x"},
        {"and fly like elephants in the sky", "elephants"},
        {std::string(70, 'e') + "e wings ", "e wings "},
    };
    for (const RoutineEntry& entry : MeasuredRoutines()) {
        for (const auto& c : cases) {
            const auto length = static_cast<std::int32_t>(c.pattern.size());
            if (length < entry.contract.minPatternLength ||
                length > entry.contract.maxPatternLength)
                continue;
            for (std::size_t alignment = 0; alignment < 16; ++alignment) {
                for (const std::string& behind : {c.pattern, std::string("\xFF"), std::string()})
                    BoundedCall(entry, c.text, c.pattern, alignment, behind);
            }
        }
    }
}

// Known answers for our routines' own rules, through the list.
TEST(RoutineList, OurRoutinesGiveTheirKnownAnswersThroughTheList) {
    const struct {
        const char* routine;
        std::string text, pattern;
        std::int32_t start, mode, result;
    } cases[] = {
        {"InstrQV", "ab\xFFX\xFFX6", "\xFFX6", 1, 0, 0}, // only the first 0xFF can match
        {"InstrQV", "A\xFF\x41", "\xFF\x41", 1, 0, 2},
        {"InstrQV", "abXaX6", "X6", 7, 3, 5}, // start and mode are not read
        {"InString", "abc", "abc", 1, 0, -1},
        {"InString", "abcd", "abc", 3, 0, -2},
        {"InString", "xxab", "ab", 3, 0, 3},
        {"InString", "", "a", 0, 0, -2},
        {"InstrRef", "ABC", "bc", 1, 1, 2},
        {"InstrRef", "ABC", "bC", 1, 2, 2},
        {"InstrRef", "ABC", "bc", 1, 2, 0},
        {"InstrRef", "abcabc", "c", 4, 0, 6},
        {"BMOrsDB", "xxabcdefghxx", "abcdefgh", 1, 0, 2},
        {"BMOrsDB", "abcdefghxx", "abcdefgh", 1, 0, 0},   // offset 0 reads as not found
        {"BMOrsDB", "nothing here", "abcdefgh", 1, 0, 0}, // stops on the copy
        {"strstr", "xab", "ab", 1, 0, 2},
    };
    for (const auto& c : cases) {
        const RoutineEntry* entry = Find(c.routine);
        ASSERT_NE(entry, nullptr) << c.routine;
        for (std::size_t alignment : {0u, 5u, 15u}) {
            EXPECT_EQ(BoundedCall(*entry, c.text, c.pattern, alignment, c.pattern, c.start, c.mode),
                      c.result)
                << c.routine << " on \"" << c.text << "\" for \"" << c.pattern << "\"";
        }
    }
}

TEST(RoutineList, InstrRefContinuesBehindItsLastMatchThroughTheList) {
    const RoutineEntry* entry = Find("InstrRef");
    ASSERT_NE(entry, nullptr);
    entry->reset();
    static const char text[] = "aaa";
    const std::int32_t expected[] = {1, 2, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const CheckedResult result =
            ContinuedCall(*entry, SearchCall{text, "aa", 2, k == 0 ? 1 : 0, 0, nullptr});
        EXPECT_EQ(result.expected, expected[k]) << "call " << k;
        EXPECT_EQ(result.got, expected[k]) << "call " << k;
    }
}

TEST(RoutineList, ContractReachFollowsTheZerosPlaceInItsBlock) {
    const ReadContract block{.textHead = 16, .textBlock = 16, .pastTextZero = 3};
    alignas(16) static const char buffer[64] = {};
    const struct {
        std::size_t offset, length, after;
    } cases[] = {
        {0, 0, 15},  // the first 16 bytes, zero at 0
        {15, 0, 15}, // unaligned start: 16 bytes from it reach 15 past the zero
        {0, 12, 3},  // zero at 12: its block ends 3 bytes behind it
        {0, 14, 3},  // zero at 14: 3 bytes past the zero reach into the next block
        {0, 16, 15}, // zero at 16: the whole of its own block
        {7, 20, 4},  // zero at 27: block ends at 32
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadableAfterTextZero(block, buffer + c.offset, c.length), c.after)
            << "offset " << c.offset << " length " << c.length;
    EXPECT_EQ(ReadableAfterTextZero(ReadContract{}, buffer, 5), 0u);
    EXPECT_EQ(ReadableAfterPatternZero(ReadContract{.patternHead = 5}, 1), 3u);
    EXPECT_EQ(ReadableAfterPatternZero(ReadContract{.patternHead = 5}, 6), 0u);
    EXPECT_EQ(ReadableAfterPatternZero(ReadContract{.pastPatternZero = 3}, 6), 3u);
}

} // namespace
