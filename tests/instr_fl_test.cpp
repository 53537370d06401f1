// InstrFL: the first occurrence for every pattern, at every placement, within its read bound.
#include "corpus/corpus.hpp"
#include "guard/bounded_arena.hpp"
#include "guard/contract_placement.hpp"
#include "routines/routines.hpp"
#include "search/search.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using Bytes = std::string;

std::int32_t Model(const Bytes& text, const Bytes& pattern) {
    if (pattern.empty()) return 0;
    const std::size_t at = text.find(pattern);
    return at == Bytes::npos ? 0 : static_cast<std::int32_t>(at) + 1;
}

// Bytes the tests' texts never hold, so a planted pattern occurs only where it is planted.
Bytes Distinct(std::size_t length) {
    Bytes pattern(length, 'A');
    for (std::size_t i = 0; i < length; ++i)
        pattern[i] = static_cast<char>('A' + i % 26 + (i / 26 % 2) * 32); // A..Z, a..z, A..
    return pattern;
}

// Random bytes of a small alphabet with `pattern` nowhere in them.
Bytes Without(const Bytes& pattern, const char* alphabet, std::size_t length,
              std::mt19937& random) {
    const std::size_t letters = std::strlen(alphabet);
    Bytes text;
    while (text.size() < length) {
        text += alphabet[random() % letters];
        if (text.size() >= pattern.size() &&
            text.compare(text.size() - pattern.size(), pattern.size(), pattern) == 0)
            text.back() = text.back() == alphabet[0] ? alphabet[1] : alphabet[0];
    }
    return text;
}

TEST(InstrFL, KnownAnswers) {
    const struct {
        Bytes source, pattern;
        std::int32_t result;
    } cases[] = {
        {"abXaX6", "X6", 5},
        {"abcX", "X6", 0}, // the candidate's next byte is the zero
        {"abcX", "X", 4},
        {"", "X", 0},
        {"", "XYZW", 0},
        {"abc", "", 0}, // an empty pattern gives 0, as InstrQV's does
        {"X", "X", 1},
        {"ab", "abc", 0}, // the pattern is longer than the text
        {"abc", "abc", 1},
        {"xabc", "abc", 2},
        {"aaaaaaaaaaaaaaaX", "X", 16},
        {"aaaaaaaaaaaaaaaX6", "X6", 16},
        {"aaaaaaaaaaaaaaaX67890", "X67890", 16},
        {"X6789X67890", "X67890", 6},
        {"X678X6789", "X6789", 5},
        {"\x41\xFF\x42\xFF\x41", "\xFF\x41", 4}, // 0xFF is a byte like any other
        {"\xFF\xFF\xFF\xFE", "\xFF\xFE", 3},
        {"\xAA\xAA\x80", "\x80", 3},
        {"abcabd", "abd", 4}, // three bytes: the middle one decides
        {"abcabc", "acb", 0}, // first and last agree at 1, the middle does not
        {"aXbaXa", "aXa", 4}, // the same with a match behind it
        {"aaaa", "aaaaa", 0}, // a run one byte short
        {"baaaa", "aaaa", 2}, // a run
        {"abcdefgh", "bcdefg", 2},
        {"abcdefgh", "bcdefgh", 2}, // ends on the text's last byte
        {"abcdefgh", "bcdefghi", 0},
        {"Short test with match string at end: Here it is", "Here it is", 38},
    };
    for (const auto& c : cases) {
        for (std::size_t offset : {0u, 1u, 7u, 15u}) {
            PlacedText source(c.source, offset, c.pattern);
            PlacedText pattern(c.pattern, offset);
            EXPECT_EQ(InstrFL(1, source.get(), pattern.get(), 0), c.result)
                << '"' << c.source << "\" / \"" << c.pattern << "\" at +" << offset;
        }
    }
}

TEST(InstrFL, StartAndModeAreNotRead) {
    PlacedText source("abcABC", 0);
    PlacedText pattern("BC", 0);
    for (std::int32_t start : {-5, 0, 1, 4, 99})
        for (std::int32_t mode : {0, 1, 2, -1})
            EXPECT_EQ(InstrFL(start, source.get(), pattern.get(), mode), 5);
}

TEST(InstrFL, CorpusCases) {
    EXPECT_EQ(InstrFL(1, SmSrcU, SmPat7, 0), 59);
    for (const char* p : {SmPat1, SmPat2, SmPat3, SmPat4, SmPat5, SmPat6})
        EXPECT_EQ(InstrFL(1, SmSrcU, p, 0), 15) << p;
    for (const char* p : {SmPat1, SmPat2, SmPat3, SmPat4, SmPat5, SmPat6, SmPat7})
        EXPECT_EQ(InstrFL(1, SmSrcA, p, 0), 0) << p;
    for (const char* s : {SmSrcU2, SmSrcU3, SmSrcU15})
        EXPECT_EQ(InstrFL(1, s, SmPat5, 0), 15);
    EXPECT_EQ(InstrFL(1, Mainstr, TestSubE, 0), 2421);
    EXPECT_EQ(InstrFL(1, Mainstr, TestSubD, 0), 2489);
    EXPECT_EQ(InstrFL(1, Mainstr, TestSubX, 0), 2487);
    EXPECT_EQ(InstrFL(1, SzTest1, SzMatch1, 0), 38);
}

// Every source alignment, a match starting anywhere in the first six blocks (so in block 1,
// in the starts block 1 alone serves, on a block's last byte and straddling into the next),
// with near misses before it: the first byte right and the last wrong, and the other way round.
TEST(InstrFL, EveryAlignmentAndEveryStartInTheFirstBlocks) {
    for (std::size_t length : {1u, 2u, 3u, 4u, 5u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 64u}) {
        const Bytes pattern = Distinct(length);
        for (std::size_t at = 0; at < 96; ++at) {
            Bytes text(at + length + 20, '.');
            text.replace(at, length, pattern);
            if (length >= 2 && at >= length + 1) {
                Bytes miss = pattern;
                miss[length - 1] = '.';
                text.replace(at - length - 1, length, miss);
            }
            for (std::size_t offset = 0; offset < 16; ++offset) {
                PlacedText source(text, offset, pattern);
                PlacedText placedPattern(pattern, (offset * 5) % 16);
                ASSERT_EQ(InstrFL(1, source.get(), placedPattern.get(), 0), Model(text, pattern))
                    << "length " << length << " at " << at << " offset " << offset;
            }
        }
    }
}

// Lengths 1 to 70, the pattern ending the text, with candidates that fail at each byte.
TEST(InstrFL, EveryPatternLengthFromOneToSeventy) {
    for (std::size_t length = 1; length <= 70; ++length) {
        const Bytes pattern = Distinct(length);
        Bytes text;
        for (std::size_t wrong = 1; wrong + 1 < length; ++wrong) {
            Bytes miss = pattern;
            miss[wrong] = '.';
            text += miss + "..";
        }
        for (std::size_t offset = 0; offset < 16; ++offset) {
            PlacedText placedPattern(pattern, offset);
            PlacedText absent(text, offset, pattern);
            EXPECT_EQ(InstrFL(1, absent.get(), placedPattern.get(), 0), 0)
                << "length " << length << " offset " << offset;
            PlacedText found(text + pattern, offset);
            EXPECT_EQ(InstrFL(1, found.get(), placedPattern.get(), 0),
                      static_cast<std::int32_t>(text.size()) + 1)
                << "length " << length << " offset " << offset;
        }
    }
}

// The zero at every place in a block, with the pattern right behind it: never found there.
TEST(InstrFL, PatternBehindTheZeroIsNotFound) {
    for (std::size_t length : {1u, 2u, 3u, 4u, 6u, 16u, 20u}) {
        const Bytes pattern = Distinct(length);
        for (std::size_t textLength = 0; textLength < 48; ++textLength) {
            // The text ends with the pattern less its last byte: a match would run over the zero.
            Bytes text(textLength, '.');
            const std::size_t part = std::min(textLength, length - 1);
            text.replace(textLength - part, part, pattern.substr(0, part));
            for (std::size_t offset = 0; offset < 16; ++offset) {
                PlacedText source(text, offset, pattern + pattern);
                PlacedText placedPattern(pattern, 0);
                EXPECT_EQ(InstrFL(1, source.get(), placedPattern.get(), 0), 0)
                    << "length " << length << " text " << textLength << " offset " << offset;
            }
        }
    }
}

TEST(InstrFL, MatchesBeyond64KiB) {
    Bytes text(200000, 'e');
    for (std::size_t i = 0; i < text.size(); i += 7)
        text[i] = ' ';
    for (std::size_t length : {1u, 2u, 3u, 4u, 12u, 40u, 300u}) {
        const Bytes pattern = Distinct(length);
        for (std::size_t at : {std::size_t{65535}, std::size_t{70001}, 200000 - length}) {
            Bytes planted = text;
            planted.replace(at, length, pattern);
            PlacedText source(planted, 3);
            PlacedText placedPattern(pattern, 0);
            EXPECT_EQ(InstrFL(1, source.get(), placedPattern.get(), 0),
                      static_cast<std::int32_t>(at) + 1)
                << "length " << length << " at " << at;
        }
        PlacedText source(text, 3);
        PlacedText placedPattern(pattern, 0);
        EXPECT_EQ(InstrFL(1, source.get(), placedPattern.get(), 0), 0) << "length " << length;
    }
}

// Runs and periodic patterns, where nearly every position passes the pair filter: the budget
// runs out and Two-Way finishes, with the same answers.
TEST(InstrFL, PeriodicPatternsInRunsGiveTheFirstOccurrence) {
    const Bytes run(65536, 'a');
    const struct {
        Bytes pattern;
        Bytes tail; // put at the text's end
    } cases[] = {
        {Bytes(31, 'a') + "b", ""},
        {Bytes(15, 'a') + "b" + Bytes(16, 'a'), ""},
        {Bytes(4, 'a') + "b" + Bytes(3, 'a'), ""},
        {Bytes(32, 'a') + "b" + Bytes(31, 'a'), Bytes(32, 'a') + "b" + Bytes(31, 'a')},
        {Bytes(100, 'a') + "b" + Bytes(100, 'a'), "b" + Bytes(100, 'a')},
        {"aab" + Bytes(60, 'a'), "aab" + Bytes(60, 'a')},
        {Bytes(7, 'a') + "ba", "ba"},
        {Bytes(40, 'a'), ""},
    };
    for (const auto& c : cases) {
        const Bytes text = run + c.tail;
        PlacedText source(text, 5);
        PlacedText pattern(c.pattern, 0);
        EXPECT_EQ(InstrFL(1, source.get(), pattern.get(), 0), Model(text, c.pattern))
            << "pattern length " << c.pattern.size() << " tail " << c.tail.size();
    }
    // Two periods that agree almost everywhere.
    Bytes abab;
    for (int i = 0; i < 20000; ++i)
        abab += "ab";
    for (const Bytes& pattern :
         {Bytes("ababababababababababababababababx"), Bytes("abababababababababababababababaab"),
          Bytes("bababababababababababababababababa")}) {
        PlacedText source(abab + pattern, 9);
        PlacedText placed(pattern, 0);
        EXPECT_EQ(InstrFL(1, source.get(), placed.get(), 0), Model(abab + pattern, pattern))
            << pattern;
    }
}

// The filter's stages: a rare last byte alone, whose hits then crowd; the pair, whose failed
// candidates crowd on a four-letter alphabet; the pair and one more byte; then four or six.
TEST(InstrFL, EveryStageOfTheFilterFindsTheFirstOccurrence) {
    Bytes hashes; // a '#' in every other byte: the rare last byte is met everywhere
    for (int i = 0; i < 30000; ++i)
        hashes += i % 7 == 0 ? "q#" : "x#";
    std::mt19937 random(5);
    Bytes dna(70000, 'A');
    for (char& c : dna)
        c = "ACGT"[random() % 4];
    // DNA that holds a short pattern first past 64 KiB, so the filter has widened to the last
    // stage (four bytes, or six) before it: the pattern, then more DNA with it again.
    const auto dnaWithout = [&](const Bytes& pattern, std::size_t length) {
        const Bytes text = Without(pattern, "ACGT", length, random);
        return text + pattern + text.substr(0, 300) + pattern + "ACGT";
    };
    const struct {
        Bytes text, pattern;
    } cases[] = {
        {dnaWithout("GATT", 66000), "GATT"},
        {dnaWithout("GATTA", 66000), "GATTA"},
        {dnaWithout("TGATTA", 66000), "TGATTA"},
        {dnaWithout("CTGATTA", 66000), "CTGATTA"},
        {hashes + "yq#x#", "yq#x#"},
        {hashes, "q#x#q#"},
        {hashes, "x#x#x#x#x#x#x#q#"},
        {hashes, "#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#"},
        {hashes, "#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#x#%"},
        {dna, dna.substr(65000, 9)},
        {dna, dna.substr(60001, 24)},
        {dna, dna.substr(69900, 64)},
        {dna, dna.substr(50000, 12) + "A"},
        {dna, "GATTACAGATTACA"},
    };
    for (const auto& c : cases) {
        for (std::size_t offset : {0u, 9u}) {
            PlacedText source(c.text, offset);
            PlacedText pattern(c.pattern, 0);
            EXPECT_EQ(InstrFL(1, source.get(), pattern.get(), 0), Model(c.text, c.pattern))
                << c.pattern << " at +" << offset;
        }
    }
}

// Crowds that spend the verification budget, then what Two-Way must find from just past the
// candidate that spent it: the match right there, near misses one period apart (a remembered
// overlap one byte too long reports the second), a match more than 1 MiB and more than 16 MiB
// on.
TEST(InstrFL, TheFallbackFindsWhatFollowsTheSpentBudget) {
    const Bytes a9ba = Bytes(9, 'a') + "ba";
    Bytes abab;
    for (int i = 0; i < 87; ++i)
        abab += "ab";
    const struct {
        Bytes text, pattern;
        std::size_t offset;
        std::int32_t result;
    } cases[] = {
        {Bytes(85, 'a') + "ba" + Bytes(40, 'c'), a9ba, 0, 77},
        {Bytes(85, 'a') + "ba" + Bytes(40, 'c'), a9ba, 7, 77},
        {abab + "bbbaaabababa", "abaaaba", 1, 0},
        {abab + "bbbaaabababa" + "abaaaba", "abaaaba", 1, 187},
        {Bytes((1 << 20) + 200, 'a') + "ba", a9ba, 3, (1 << 20) + 192},
        {Bytes(16777300, 'a') + "ba", a9ba, 0, 16777292},
    };
    for (const auto& c : cases) {
        PlacedText source(c.text, c.offset);
        PlacedText pattern(c.pattern, 0);
        EXPECT_EQ(InstrFL(1, source.get(), pattern.get(), 0), c.result)
            << c.pattern << " in " << c.text.size() << " bytes at +" << c.offset;
    }
    // The runs above no longer spend the budget (the pair meets the pattern's odd byte, which
    // a run never holds); random bytes of two values do, whatever the filter: a match more
    // than 1 MiB and more than 16 MiB on is Two-Way's to find.
    std::mt19937 random(26);
    Bytes coin((1 << 24) + 4096, 'a');
    for (char& c : coin)
        c = "ab"[random() % 2];
    const Bytes pattern = "abbabaabbbabaaabababbbaabbbaaabbab";
    for (const std::size_t at : {std::size_t{(1 << 20) + 777}, std::size_t{(1 << 24) + 1000}}) {
        Bytes text = coin.substr(0, at) + pattern + "b";
        PlacedText source(text, 5);
        PlacedText placed(pattern, 0);
        EXPECT_EQ(InstrFL(1, source.get(), placed.get(), 0), Model(text, pattern))
            << "random a and b, the pattern planted at " << at;
    }
}

TEST(InstrFL, PatternsUpToOneMiB) {
    const Bytes pattern = Bytes((1 << 19) - 1, 'a') + "b" + Bytes(1 << 19, 'a');
    const Bytes text = Bytes(1 << 21, 'a') + pattern + "aaaa";
    PlacedText source(text, 11);
    PlacedText placed(pattern, 0);
    EXPECT_EQ(InstrFL(1, source.get(), placed.get(), 0), (1 << 21) + 1);
    PlacedText shorter(pattern.substr(0, pattern.size() - 1), 11);
    EXPECT_EQ(InstrFL(1, shorter.get(), placed.get(), 0), 0); // one byte short of the pattern
}

// Randomized texts and patterns over small alphabets (so candidates crowd and the budget runs
// out often) against the plain model. INSTRBENCH_SEED sets the seed.
TEST(InstrFL, AgreesWithTheModelOnRandomTexts) {
    const std::uint32_t seed = TestSeed();
    SCOPED_TRACE("INSTRBENCH_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const Bytes alphabets[] = {"a", "ab", "abc", "ACGT", Bytes("a\x80\xAA\xFF "), "X6789", "ab#"};
    for (int round = 0; round < 40000; ++round) {
        const Bytes& alphabet = alphabets[below(7)];
        const std::size_t textLength = below(round % 8 == 0 ? 3000 : 90);
        Bytes text(textLength, 'a');
        for (char& c : text)
            c = alphabet[below(alphabet.size())];
        const std::size_t length = 1 + below(round % 5 == 0 ? 120 : 20);
        Bytes pattern(length, 'a');
        if (textLength >= length && below(3) != 0) {
            pattern = text.substr(below(textLength - length + 1), length);
            if (below(4) == 0) pattern[below(length)] = alphabet[below(alphabet.size())];
        } else {
            for (char& c : pattern)
                c = alphabet[below(alphabet.size())];
        }
        PlacedText source(text, below(16), pattern);
        PlacedText placed(pattern, below(16));
        ASSERT_EQ(InstrFL(1, source.get(), placed.get(), 0), Model(text, pattern))
            << "round " << round << " text length " << textLength << " pattern length " << length;
    }
}

const ReadContract& InstrFLContract() {
    for (const RoutineEntry& entry : MeasuredRoutines())
        if (std::strcmp(entry.name, "InstrFL") == 0) return entry.contract;
    throw std::logic_error("InstrFL is not in the routine list");
}

// The readable bytes end at the list's bound: the end of the zero's aligned 64-byte block, or
// 16 bytes from the start if that is further; a no-access page (and, under AddressSanitizer,
// poison) starts right behind. The pattern has 15 readable bytes behind its zero.
TEST(InstrFL, ReadsNothingPastTheZerosAlignedBlock) {
    const ReadContract& contract = InstrFLContract();
    BoundedArena textArena(1 << 12), patternArena(1 << 12);
    const auto zeros = [](std::size_t n) { return Bytes(n, '\0'); };
    for (std::size_t length : {1u, 2u, 3u, 4u, 5u, 9u, 16u, 17u, 33u, 70u}) {
        const Bytes pattern = Distinct(length);
        for (std::size_t textLength = 0; textLength < 200; ++textLength) {
            // The text ends in the pattern less its last byte: candidates up to the zero.
            Bytes text(textLength, '.');
            const std::size_t part = std::min(textLength, length - 1);
            text.replace(textLength - part, part, pattern.substr(0, part));
            for (std::size_t m = 0; m < 16; ++m) {
                const PlacedCall placed = PlaceForContract(contract, textArena, patternArena, text,
                                                           pattern, m, (m * 3) % 16, 0, zeros);
                ASSERT_EQ(InstrFL(1, placed.text, placed.pattern, 0), Model(text, pattern))
                    << "pattern " << length << " text " << textLength << " at +" << m;
            }
        }
    }
}

// The zero at every position of a 64-byte block, with a guard page at the block's end and
// the text's byte or copies of the pattern between: the group holding the zero is read whole, not a
// byte past it, and nothing behind the zero is found. Each text ends in a near miss, so a
// candidate's check runs up to the zero; the rare byte stands first, inside and last, or nowhere in
// the text.
TEST(InstrFL, ReadsTheZerosBlockAndNotAPastTheGuardPage) {
    const ReadContract& contract = InstrFLContract();
    GuardedRegion region, patternRegion;
    for (const Bytes& pattern : {Bytes("Xabc"), Bytes("abXcd"), Bytes("abcdX"), Bytes("aaaa"),
                                 Bytes("Z"), Bytes("\xD0\xBF\xD1\x80\xD0\xB8")}) {
        const char* placedPattern =
            patternRegion.PlaceAtEnd(pattern, ReadableAfterPatternZero(contract, pattern.size()));
        for (std::size_t textLength = 0; textLength < 300; ++textLength) {
            Bytes text(textLength, 'a');
            const std::size_t part = std::min(textLength, pattern.size() - 1);
            text.replace(textLength - part, part, pattern.substr(0, part));
            for (std::size_t slack = 0; slack < 64; ++slack) {
                if (textLength + 1 + slack < 16)
                    continue; // the 16 bytes from the start reach further
                char* source = region.PlaceAtEnd(text, slack);
                ASSERT_EQ(ReadableAfterTextZero(contract, source, textLength), slack);
                // Behind the zero, the text's own byte (no candidate: a walk that missed the
                // zero meets the page) or the pattern over and over (one finds it there).
                for (std::size_t k = 0; k < slack; ++k)
                    source[textLength + 1 + k] = slack % 2 == 0 ? 'a' : pattern[k % pattern.size()];
                ASSERT_EQ(InstrFL(1, source, placedPattern, 0), Model(text, pattern))
                    << pattern << " text " << textLength << " slack " << slack;
            }
        }
    }
}

// A text at `offset` (0 to 63) past a 64-byte boundary, with zeros enough behind it.
class LineText {
  public:
    LineText(const Bytes& text, std::size_t offset) : storage_(text.size() + 256, '\0') {
        const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(storage_.data());
        char* line = storage_.data() + (64 - base % 64) % 64;
        text.copy(line + offset, text.size());
        text_ = line + offset;
    }
    const char* get() const { return text_; }

  private:
    Bytes storage_;
    const char* text_;
};

// Where the filter's rare byte stands (first, inside, last, and a rare byte twice), UTF-8
// needles whose rare bytes are continuation bytes, matches across a 64-byte group's edge: every
// one at 16 source alignments within a 64-byte line, against the model.
TEST(InstrFL, TheRareBytesFilterFindsTheFirstOccurrenceAnywhere) {
    const Bytes prose = "the quick brown fox jumps over the lazy dog and then some more words ";
    const Bytes cyrillic = "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
                           "\xD0\xBC\xD0\xB8\xD1\x80 ";
    const Bytes cjk = "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C\xE3\x80\x82";
    const struct {
        Bytes unit;    // repeated to fill the text
        Bytes pattern; // planted in it
    } cases[] = {
        {prose, "Qthe quick"},    // the rare byte first
        {prose, "the Qquick"},    // inside
        {prose, "the quickQ"},    // last
        {prose, "brown Z fox Z"}, // the rarest twice
        {prose, "jumps over"},    // no rare byte: the pair
        {prose, "ab"},
        {prose, "a"},
        {prose, "q"},
        {prose, "xyz"},
        {cyrillic, "\xD0\xBC\xD0\xB8\xD1\x80\xD0\xB8"},
        {cyrillic, "\xD1\x82 \xD0\xBF"},
        {cjk, "\xE5\xA5\xBD\xE4\xBD\xA0"},
        {cjk, "\xE7\x95\x8C\xE4"},
        {cjk + prose, "\x82the"},
    };
    for (const auto& c : cases) {
        Bytes base;
        while (base.size() < 700)
            base += c.unit;
        for (std::size_t at : {0u, 1u, 60u, 61u, 62u, 63u, 64u, 127u, 128u, 250u, 500u}) {
            // Across the edge of a group too: the match ends 1 to 3 bytes past a multiple of 64.
            Bytes text = base;
            text.replace(at, c.pattern.size(), c.pattern);
            for (std::size_t offset = 0; offset < 64; offset += 4) {
                LineText source(text, offset);
                PlacedText pattern(c.pattern, offset % 16);
                ASSERT_EQ(InstrFL(1, source.get(), pattern.get(), 0), Model(text, c.pattern))
                    << c.pattern << " at " << at << " offset " << offset;
            }
        }
        LineText absent(base, 5);
        PlacedText pattern(c.pattern, 0);
        EXPECT_EQ(InstrFL(1, absent.get(), pattern.get(), 0), Model(base, c.pattern)) << c.pattern;
    }
}

// The first walk's blocks before its first 64-byte group (none to three, by where the text
// starts in its group and the pattern's length): a match in each of them or just past them,
// behind near misses that pass the pair of last byte and a byte of the first 8 and fail inside,
// or the zero among them, at every start in a group.
TEST(InstrFL, TheFirstGroupsBlocksFindTheFirstOccurrenceAtEveryStart) {
    for (std::size_t length : {2u, 3u, 4u, 9u, 16u, 17u, 31u, 33u, 48u, 49u}) {
        const Bytes pattern = Distinct(length);
        // The pattern with a middle byte changed: a candidate of the pair that fails.
        Bytes miss = pattern;
        miss[length / 2] = '.';
        for (std::size_t at = 0; at < 112; ++at) {
            Bytes text(at + length + 40, '.');
            if (length >= 3)
                for (std::size_t k = 0; k + length + 1 <= at; k += length + 1)
                    text.replace(k, length, miss);
            text.replace(at, length, pattern);
            for (std::size_t offset = 0; offset < 64; ++offset) {
                LineText source(text, offset);
                PlacedText placedPattern(pattern, offset % 16);
                ASSERT_EQ(InstrFL(1, source.get(), placedPattern.get(), 0), Model(text, pattern))
                    << "length " << length << " at " << at << " offset " << offset;
                // The text cut short inside the match: the zero where the match would be.
                const Bytes cut = text.substr(0, at + length - 1);
                LineText shortSource(cut, offset);
                ASSERT_EQ(InstrFL(1, shortSource.get(), placedPattern.get(), 0),
                          Model(cut, pattern))
                    << "length " << length << " cut at " << at << " offset " << offset;
            }
        }
    }
}

// Texts made to defeat a filter on any few bytes: runs of one byte with the pattern differing
// in one inner byte, repeated alphabets, hex digests. Found, and found first, with the match at
// several depths and placements.
TEST(InstrFL, FilterDefeatingTextsGiveTheFirstOccurrence) {
    Bytes hex;
    std::mt19937 random(25);
    while (hex.size() < 20000)
        hex += "0123456789abcdef"[random() % 16];
    Bytes alphabet;
    while (alphabet.size() < 20000)
        alphabet += "abcdefghijklmnopqrstuvwxyz";
    const struct {
        Bytes text, pattern;
    } cases[] = {
        {Bytes(20000, 'a'), Bytes(20, 'a') + "b" + Bytes(20, 'a')},
        {Bytes(20000, 'e'), Bytes(3, 'e') + "a" + Bytes(3, 'e')},
        {Bytes(20000, 'e'), "e" + Bytes(1, 't') + Bytes(40, 'e')},
        {Bytes(20000, ' '), Bytes(8, ' ') + "x" + Bytes(1, ' ')},
        {Bytes(20000, 'a'), Bytes(64, 'a')},
        {alphabet, "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzX"},
        {alphabet, "mnopqrstuvwxyzabcdefgh"},
        {alphabet, "qrstuvwxyzabcdeffhijklmnop"},
        {alphabet, "zabcdefghijklmnopqrstuvwxyzb"},
        {hex, hex.substr(12345, 40)},
        {hex, hex.substr(19000, 16)},
        {hex, "deadbeefdeadbeef"},
    };
    for (const auto& c : cases) {
        for (std::size_t offset : {0u, 13u, 40u}) {
            LineText source(c.text, offset);
            PlacedText pattern(c.pattern, offset % 16);
            EXPECT_EQ(InstrFL(1, source.get(), pattern.get(), 0), Model(c.text, c.pattern))
                << c.pattern << " offset " << offset;
            for (std::size_t at : {std::size_t{100}, std::size_t{5000}, c.text.size() - 64}) {
                Bytes planted = c.text;
                planted.replace(at, c.pattern.size(), c.pattern);
                LineText found(planted, offset);
                ASSERT_EQ(InstrFL(1, found.get(), pattern.get(), 0), Model(planted, c.pattern))
                    << c.pattern << " at " << at << " offset " << offset;
            }
        }
    }
}

// Patterns of 15 bytes and more in DNA and hex digits, where the pair crowds and the walk goes
// on by the pattern's grams, one a block from 24 bytes on and two a block from 15: a match at each
// of the 16 places a block can fall in it, at 16 placements of the text; two matches 8 bytes apart
// (the first is the answer); a periodic stretch, where every block's gram is the pattern's and the
// walk hands over.
TEST(InstrFL, TheGramWalkFindsEveryStartInItsBlock) {
    std::mt19937 random(24);
    const Bytes dna24 = "GATTACAGGCTTAACCGTAGCTAG";
    const Bytes hex32 = "3f9a0c1de47b2856aa01fe93c4d27b80";
    const Bytes dna40 = "CCGTAGGATTACATTTGACAGGCTAACGTAGCTAGGATC";
    const Bytes period8 = "ACGTTGCAACGTTGCAACGTTGCA"; // 24 bytes, period 8
    const Bytes hex16 = "9c04e1fa3b7d5268";
    const struct {
        Bytes pattern;
        const char* alphabet;
    } cases[] = {{dna24, "ACGT"},
                 {hex32, "0123456789abcdef"},
                 {dna40, "ACGT"},
                 {period8, "ACGT"},
                 {dna24.substr(0, 15), "ACGT"},
                 {hex16, "0123456789abcdef"},
                 {dna24.substr(0, 23), "ACGT"},
                 {period8.substr(0, 16), "ACGT"}};
    for (const auto& c : cases) {
        const Bytes before = Without(c.pattern, c.alphabet, 9000, random);
        const Bytes after = Without(c.pattern, c.alphabet, 300, random);
        for (std::size_t shift = 0; shift < 16; ++shift) {
            // The pattern again 8 bytes on, as a match of period8 overlaps the next.
            const Bytes text = before.substr(0, 9000 - shift) + c.pattern +
                               c.pattern.substr(c.pattern.size() - 8) + after;
            for (std::size_t offset = 0; offset < 16; offset += 5) {
                LineText source(text, offset);
                PlacedText pattern(c.pattern, offset);
                ASSERT_EQ(InstrFL(1, source.get(), pattern.get(), 0), Model(text, c.pattern))
                    << c.pattern << " at " << 9000 - shift << " offset " << offset;
            }
        }
        LineText absent(before + after, 3);
        PlacedText pattern(c.pattern, 0);
        EXPECT_EQ(InstrFL(1, absent.get(), pattern.get(), 0), 0) << c.pattern;
    }
    // A periodic stretch after the pair has crowded: the pattern's grams in every block.
    Bytes periodic = Without(period8 + "T", "ACGT", 6000, random);
    for (int i = 0; i < 3000; ++i)
        periodic += "ACGTTGCA";
    for (const Bytes& pattern :
         {period8 + "T", period8 + "ACGTTGCAT", Bytes("TGCA") + period8,
          period8.substr(0, 15) + "T", Bytes("TGCA") + period8.substr(0, 12)}) {
        const Bytes text = periodic + pattern + "ACGT";
        PlacedText source(text, 7);
        PlacedText placed(pattern, 0);
        EXPECT_EQ(InstrFL(1, source.get(), placed.get(), 0), Model(text, pattern)) << pattern;
    }
    // The match at each of the first 1000 starts of the periodic stretch: some lie among the
    // starts of the group where the walk hands over, which the next stage must take.
    for (const Bytes& once : {period8 + "T", period8.substr(0, 15) + "T"}) {
        PlacedText placedOnce(once, 0);
        for (std::size_t at = 0; at < 1000; ++at) {
            Bytes text = periodic.substr(0, 6000 + 8 * 250);
            text.replace(6000 + at, once.size(), once);
            PlacedText source(text, 3);
            ASSERT_EQ(InstrFL(1, source.get(), placedOnce.get(), 0), Model(text, once))
                << once << ": the match " << at << " bytes into the periodic stretch";
        }
    }
}

// Where the pair crowds and hands a pattern of 15 to 23 bytes to its grams, two a block, the
// starts up to 8 bytes before the walk's first block have their place before that block: the
// match at each of the first 3000 starts of DNA, at four placements of the text, so that some
// lie there, whatever the start the walk is handed.
TEST(InstrFL, TheWalkAtTwoGramsABlockTakesTheStartsBeforeItsFirstBlock) {
    std::mt19937 random(15);
    for (const Bytes pattern : {"GATTACAGGCTTAAC", "TTGACCGTAGGATTAC"}) {
        const Bytes dna = Without(pattern, "ACGT", 4000, random);
        PlacedText placed(pattern, 0);
        for (std::size_t offset : {0, 3, 6, 13})
            for (std::size_t at = 0; at < 3000; ++at) {
                Bytes text = dna;
                text.replace(at, pattern.size(), pattern);
                LineText source(text, offset);
                ASSERT_EQ(InstrFL(1, source.get(), placed.get(), 0), Model(text, pattern))
                    << pattern << " at " << at << " offset " << offset;
            }
    }
}

// Hex digits, where the pair crowds and a pattern of 16 to 23 bytes with many distinct bytes goes
// on by its 4-byte grams at five places a group: a match at each of the 64 places a group can
// start it, at three placements of the text, right after a near miss of its first 1 or 12 bytes
// or after a whole copy (which is the answer); the match at each of 2500 starts about where the
// pair hands over, so that some lie before the walk's first group.
TEST(InstrFL, TheWalkOnFourByteGramsFindsEveryStartInItsGroup) {
    std::mt19937 random(16);
    const char* const digits = "0123456789abcdef";
    for (const Bytes pattern : {"9c04e1fa3b7d5268", "e1fa3b7d52689c04e1f"}) {
        const Bytes before = Without(pattern, digits, 9000, random);
        const Bytes after = Without(pattern, digits, 300, random);
        PlacedText placed(pattern, 0);
        for (std::size_t shift = 0; shift < 64; ++shift) {
            for (std::size_t again : {std::size_t{1}, std::size_t{12}, pattern.size()}) {
                const Bytes text =
                    before.substr(0, 9000 - shift) + pattern.substr(0, again) + pattern + after;
                for (std::size_t offset = 0; offset < 64; offset += 21) {
                    LineText source(text, offset);
                    ASSERT_EQ(InstrFL(1, source.get(), placed.get(), 0), Model(text, pattern))
                        << pattern << " at " << 9000 - shift << " again " << again << " offset "
                        << offset;
                }
            }
        }
        LineText absent(before + after, 3);
        EXPECT_EQ(InstrFL(1, absent.get(), placed.get(), 0), 0) << pattern;
        for (std::size_t offset : {0, 7, 40})
            for (std::size_t at = 6000; at < 8500; ++at) {
                Bytes text = before;
                text.replace(at, pattern.size(), pattern);
                LineText source(text, offset);
                ASSERT_EQ(InstrFL(1, source.get(), placed.get(), 0), Model(text, pattern))
                    << pattern << " at " << at << " offset " << offset;
            }
    }
    // A stretch that repeats the pattern's 4-byte strings, after the pair has crowded: the walk
    // hands over to the 8-byte grams, which take every start from the group it stopped in.
    const Bytes pattern = "3b7d52689c04e1fa";
    Bytes repeats = Without(pattern, digits, 16000, random);
    for (int i = 0; i < 800; ++i)
        repeats += "3b7d" + Bytes(1, digits[random() % 16]) + "9c04";
    PlacedText placed(pattern, 0);
    for (std::size_t at = 0; at < 3000; ++at) {
        Bytes text = repeats;
        text.replace(16000 + at, pattern.size(), pattern);
        PlacedText source(text, 5);
        ASSERT_EQ(InstrFL(1, source.get(), placed.get(), 0), Model(text, pattern))
            << "the match " << at << " bytes into the repeats";
    }
}

// The gram walk up to a zero at every position of the last 64-byte group, with a guard page
// right after the group: it reads the group whole and not a byte past it, and finds a match
// that ends at the zero.
TEST(InstrFL, TheGramWalkReadsNothingPastTheZerosGroup) {
    const ReadContract& contract = InstrFLContract();
    GuardedRegion region, patternRegion;
    std::mt19937 random(64);
    // 32 bytes, a gram a block; 16, two a block; 16 hex digits, 4-byte grams five a group.
    const struct {
        Bytes pattern;
        const char* alphabet;
    } cases[] = {{"TTGACCGTAGGATTACAGGCATCAGTTGACCA", "ACGT"},
                 {"TTGACCGTAGGATTAC", "ACGT"},
                 {"9c04e1fa3b7d5268", "0123456789abcdef"}};
    for (const auto& [pattern, alphabet] : cases) {
        const char* placedPattern =
            patternRegion.PlaceAtEnd(pattern, ReadableAfterPatternZero(contract, pattern.size()));
        const Bytes dna = Without(pattern, alphabet, 8000, random);
        for (std::size_t cut = 0; cut < 64; ++cut) {
            // Ending in the pattern less its last byte, or in the pattern itself.
            for (std::size_t part : {pattern.size() - 1, pattern.size()}) {
                const Bytes text = dna.substr(0, dna.size() - cut) + pattern.substr(0, part);
                for (std::size_t slack : {std::size_t{0}, std::size_t{1}, std::size_t{15},
                                          std::size_t{16}, std::size_t{47}, std::size_t{63}}) {
                    char* source = region.PlaceAtEnd(text, slack);
                    ASSERT_EQ(ReadableAfterTextZero(contract, source, text.size()), slack);
                    ASSERT_EQ(InstrFL(1, source, placedPattern, 0), Model(text, pattern))
                        << pattern << " cut " << cut << " part " << part << " slack " << slack;
                }
            }
        }
    }
    // A walk handed over just before the zero, so that the zero lies before the next walk's first
    // group: the pattern with a middle byte changed, repeated (a candidate that fails every 16
    // bytes, so the first walk, the pair and the grams each crowd in turn), cut at every length
    // up to 3 KiB. The pair of the third, its rarest digits, ends 11 bytes into it, so the grams'
    // first group lies two past the pair's last, and the zero can lie in the one between.
    for (const Bytes pattern : {"9c04e1fa3b7d5268", "TTGACCGTAGGATTAC", "9c04e1fa3b7dcafe"}) {
        const char* placedPattern =
            patternRegion.PlaceAtEnd(pattern, ReadableAfterPatternZero(contract, pattern.size()));
        Bytes miss = pattern;
        miss[6] = miss[6] == '0' ? '1' : '0';
        Bytes periodic;
        while (periodic.size() < 3072)
            periodic += miss;
        for (std::size_t length = 1000; length <= periodic.size(); ++length) {
            const Bytes text = periodic.substr(0, length);
            for (std::size_t slack : {std::size_t{0}, std::size_t{31}, std::size_t{63}}) {
                char* source = region.PlaceAtEnd(text, slack);
                ASSERT_EQ(InstrFL(1, source, placedPattern, 0), 0)
                    << pattern << " length " << length << " slack " << slack;
            }
        }
    }
}

// A text that starts right after a no-access page: a read of any byte before its first faults.
// Its starts are taken from block 1 and the anchor loads stand up to the pattern's length
// behind, so every pattern length meets the page at another distance.
class TextAfterNoAccessPage {
  public:
    TextAfterNoAccessPage() {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* memory =
            mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::runtime_error("mmap failed");
        base_ = static_cast<char*>(memory);
        mprotect(base_, page_, PROT_NONE);
    }
    ~TextAfterNoAccessPage() { munmap(base_, 3 * page_); }
    const char* Place(const Bytes& text) {
        char* first = base_ + page_;
        std::memset(first, 0, 2 * page_);
        text.copy(first, text.size());
        return first;
    }

  private:
    char* base_ = nullptr;
    std::size_t page_ = 0;
};

TEST(InstrFL, ReadsNothingBeforeTheTextsStart) {
    TextAfterNoAccessPage region;
    for (std::size_t length = 1; length <= 40; ++length) {
        const Bytes pattern = Distinct(length);
        PlacedText placedPattern(pattern, 0);
        for (std::size_t at : {0u, 1u, 5u, 15u, 16u, 17u, 40u}) {
            Bytes text(at + length + 30, '.');
            text.replace(at, length, pattern);
            const char* source = region.Place(text);
            EXPECT_EQ(InstrFL(1, source, placedPattern.get(), 0), static_cast<std::int32_t>(at) + 1)
                << "length " << length << " at " << at;
        }
        const char* source = region.Place("");
        EXPECT_EQ(InstrFL(1, source, placedPattern.get(), 0), 0) << "length " << length;
    }
}

} // namespace
