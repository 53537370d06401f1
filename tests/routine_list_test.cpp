// The routine list: every entry swept at all 16 alignments with its readable bytes ending
// exactly where its contract says (a guard page at the next 16-byte boundary, the gap poisoned
// under AddressSanitizer), with traps behind the zeros, against its model; and the models held
// to known answers, so a mistake shared by a routine and its model cannot hide.
#include "guard/bounded_arena.hpp"
#include "guard/contract_placement.hpp"
#include "guard/sweep_cases.hpp"
#include "routines/routines.hpp"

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
// repeated in every byte that it may read past a zero; returns the routine's and the model's
// result, after checking that they agree.
CheckedResult BoundedCall(const RoutineEntry& entry, const std::string& text,
                          const std::string& pattern, std::size_t alignment,
                          const std::string& behind, std::int32_t start = 1,
                          std::int32_t mode = 0) {
    static BoundedArena textArena(1 << 14), patternArena(1 << 14);
    auto fill = [&](std::size_t count) {
        std::string bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes += behind.empty() ? '\0' : behind[i % behind.size()];
        return bytes;
    };
    const PlacedCall placed = PlaceForContract(entry.contract, textArena, patternArena, text,
                                               pattern, alignment, (alignment * 7) % 16, 3, fill);
    const std::int32_t length = static_cast<std::int32_t>(pattern.size());
    const CheckedResult result =
        CheckedCall(entry, SearchCall{placed.text, placed.pattern, length, start, mode, nullptr});
    EXPECT_EQ(result.got, result.expected)
        << entry.name << " on \"" << text << "\" for \"" << pattern << "\" at +" << alignment;
    return result;
}

// The sweep's fixed cases (guard/sweep_cases.hpp), which the certificate tries as well.
TEST(RoutineList, EveryRoutineKeepsItsContractAtEveryAlignment) {
    for (const RoutineEntry& entry : MeasuredRoutines()) {
        for (const SweepCase& c : FixedSweepCases()) {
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

// The answers each entry carries beside its model, worked out by hand: the model and the
// routine are both held to them, at the contract's bound.
TEST(RoutineList, EveryEntryGivesItsKnownAnswersAndSoDoesItsModel) {
    for (const RoutineEntry& entry : MeasuredRoutines()) {
        for (const KnownAnswer& answer : entry.knownAnswers) {
            for (std::size_t alignment : {0u, 5u, 15u}) {
                const CheckedResult result =
                    BoundedCall(entry, answer.text, answer.pattern, alignment, answer.pattern,
                                answer.start, answer.mode);
                EXPECT_EQ(result.expected, answer.result)
                    << "the model of " << entry.name << " on \"" << answer.text << "\" for \""
                    << answer.pattern << "\" start " << answer.start << " mode " << answer.mode;
                EXPECT_EQ(result.got, answer.result)
                    << entry.name << " on \"" << answer.text << "\" for \"" << answer.pattern
                    << "\" start " << answer.start << " mode " << answer.mode;
            }
        }
    }
}

TEST(RoutineList, OurRoutinesAndTheFieldsCarryKnownAnswers) {
    for (const char* name : {"InstrQV", "InString", "InstrRef", "BMOrsDB", "strstr",
                             "string_view_find", "boyer_moore_searcher_once"}) {
        const RoutineEntry* entry = Find(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_FALSE(entry->knownAnswers.empty()) << name;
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

namespace {

std::int32_t NeverCalled(const SearchCall&) {
    return 0;
}

// Contracts the harness cannot place, and entries it cannot call: each is refused by the
// entry's name with the reason.
TEST(RoutineList, EntriesTheHarnessCannotRunAreRefusedByName) {
    const RoutineEntry sound{"sound", NeverCalled, NeverCalled, ReadContract{}};
    EXPECT_EQ(EntryProblems(sound), "");
    static const KnownAnswer tooShort[] = {{"abc", "a", 1, 0, 1}};
    const struct {
        RoutineEntry entry;
        const char* reason;
    } cases[] = {
        {{"negative_head", NeverCalled, NeverCalled, {.textHead = -1}},
         "textHead is -1: a read bound cannot be negative"},
        {{"negative_past", NeverCalled, NeverCalled, {.pastPatternZero = -3}},
         "pastPatternZero is -3: a read bound cannot be negative"},
        {{"huge_head", NeverCalled, NeverCalled, {.textHead = MaxReadBound + 1}},
         "textHead is 4097: the harness places at most 4096 readable bytes"},
        {{"huge_block", NeverCalled, NeverCalled, {.textBlock = 8192}}, "textBlock is 8192"},
        {{"odd_block", NeverCalled, NeverCalled, {.textBlock = 12}},
         "textBlock is 12: an aligned block is a power of two bytes"},
        {{"empty_range", NeverCalled, NeverCalled, {.minPatternLength = 9, .maxPatternLength = 8}},
         "the pattern-length range 9 to 8 is empty"},
        {{"negative_range", NeverCalled, NeverCalled, {.minPatternLength = -1}},
         "minPatternLength is -1"},
        {{"copy_with_pattern_bound",
          NeverCalled,
          NeverCalled,
          {.patternHead = 4, .patternCopyAfterText = true}},
         "must be 0 with patternCopyAfterText"},
        {{"no_model", NeverCalled, nullptr, {}}, "has no model"},
        {{"no_adapter", nullptr, NeverCalled, {}}, "has no adapter"},
        {{"", NeverCalled, NeverCalled, {}}, "has no name"},
        {{"prepare_only",
          NeverCalled,
          NeverCalled,
          {},
          [](const char*, std::int32_t) { return static_cast<const void*>(nullptr); }},
         "has a prepare but no release"},
        {{"answer_out_of_range",
          NeverCalled,
          NeverCalled,
          {.minPatternLength = 2},
          nullptr,
          nullptr,
          nullptr,
          tooShort},
         "known answer 0 has a pattern of 1 bytes, outside the contract's range"},
    };
    for (const auto& c : cases) {
        const std::string problems = EntryProblems(c.entry);
        EXPECT_NE(problems.find("entry \"" + std::string(c.entry.name) + "\": "), std::string::npos)
            << problems;
        EXPECT_NE(problems.find(c.reason), std::string::npos) << c.entry.name << ": " << problems;
        const RoutineEntry list[] = {sound, c.entry};
        EXPECT_NE(ListProblems(list).find(c.reason), std::string::npos) << c.entry.name;
    }
}

TEST(RoutineList, TwoEntriesWithOneNameAreRefused) {
    const RoutineEntry first{"twice", NeverCalled, NeverCalled, ReadContract{}};
    const RoutineEntry other{"other", NeverCalled, NeverCalled, ReadContract{}};
    const RoutineEntry pair[] = {first, other, first};
    EXPECT_EQ(ListProblems(pair), "entry \"twice\": the name is given to 2 entries\n");
    const RoutineEntry asLengthCount[] = {{"TextLength", NeverCalled, NeverCalled, {}}};
    EXPECT_EQ(ListProblems(asLengthCount),
              "entry \"TextLength\": the name is given to 2 entries\n");
}

TEST(RoutineList, TheListAsBuiltIsSound) {
    EXPECT_EQ(ListProblems(MeasuredRoutines()), "");
}

} // namespace
