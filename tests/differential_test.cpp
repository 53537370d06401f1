// Randomized runs of each of our routines against the model of its own rules that the routine
// list holds, with the readable bytes ending where the list's contract says (a guard page
// behind them, the gap poisoned under AddressSanitizer). The seed is printed with every failure
// and can be set with INSTRBENCH_SEED.
#include "guard/bounded_arena.hpp"
#include "guard/contract_placement.hpp"
#include "routines/routines.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using Bytes = std::string;

// Draws texts over a small alphabet with the awkward bytes among it.
struct TextSource {
    std::mt19937 random;
    explicit TextSource(std::uint32_t seed) : random(seed) {}

    int Below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    Bytes Text(int maxLength, const Bytes& alphabet) {
        Bytes text(static_cast<std::size_t>(Below(maxLength + 1)), 'a');
        for (char& c : text)
            c = alphabet[static_cast<std::size_t>(Below(static_cast<int>(alphabet.size())))];
        return text;
    }

    // A pattern: usually a piece of the text, so that matches happen, sometimes drawn freely.
    Bytes Pattern(const Bytes& text, int minLength, int maxLength, const Bytes& alphabet) {
        int length = minLength + Below(maxLength - minLength + 1);
        if (Below(3) != 0 && static_cast<int>(text.size()) >= length) {
            int at = Below(static_cast<int>(text.size()) - length + 1);
            Bytes piece =
                text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length));
            if (Below(4) == 0) piece[static_cast<std::size_t>(Below(length))] = alphabet[0];
            return piece;
        }
        Bytes pattern(static_cast<std::size_t>(length), 'a');
        for (char& c : pattern)
            c = alphabet[static_cast<std::size_t>(Below(static_cast<int>(alphabet.size())))];
        return pattern;
    }
};

const Bytes Alphabets[] = {"ab", "abc", Bytes("a\x80\xAA\xFF"), Bytes("aA \x80\xFF"), "X6789"};

const RoutineEntry& Entry(const char* name) {
    for (const RoutineEntry& entry : MeasuredRoutines())
        if (std::strcmp(entry.name, name) == 0) return entry;
    throw std::logic_error(std::string("not in the routine list: ") + name);
}

std::string Hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// One checked call of `entry`, placed at its contract's bound with copies of the pattern in
// every byte it may read past a zero (a trap for a search that looks past it), and `gap` such
// bytes before the pattern's copy for a routine that needs the copy after the text.
CheckedResult AtTheBound(const RoutineEntry& entry, const Bytes& text, const Bytes& pattern,
                         std::size_t textAlignment, std::size_t patternAlignment, std::size_t gap,
                         std::int32_t start, std::int32_t mode) {
    static BoundedArena textArena(1 << 14), patternArena(1 << 14);
    auto copies = [&](std::size_t count) {
        Bytes bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes += pattern[i % pattern.size()];
        return bytes;
    };
    const PlacedCall placed =
        PlaceForContract(entry.contract, textArena, patternArena, text, pattern, textAlignment,
                         patternAlignment, gap, copies);
    const auto length = static_cast<std::int32_t>(pattern.size());
    return CheckedCall(entry,
                       SearchCall{placed.text, placed.pattern, length, start, mode, nullptr});
}

std::string Described(int round, const Bytes& text, const Bytes& pattern) {
    return "round " + std::to_string(round) + " text " + Hex(text) + " (" +
           std::to_string(text.size()) + " bytes) pattern " + Hex(pattern);
}

TEST(Differential, InstrQVAgainstItsModel) {
    const std::uint32_t seed = TestSeed();
    SCOPED_TRACE("INSTRBENCH_SEED=" + std::to_string(seed));
    const RoutineEntry& entry = Entry("InstrQV");
    TextSource draw(seed);
    for (int round = 0; round < 20000; ++round) {
        const Bytes& alphabet = Alphabets[draw.Below(5)];
        Bytes text = draw.Text(70, alphabet);
        Bytes pattern = draw.Pattern(text, 1, 9, alphabet);
        const auto textAlignment = static_cast<std::size_t>(draw.Below(16));
        const auto patternAlignment = static_cast<std::size_t>(draw.Below(16));
        const CheckedResult r =
            AtTheBound(entry, text, pattern, textAlignment, patternAlignment, 0, 1, 0);
        ASSERT_EQ(r.got, r.expected) << Described(round, text, pattern) << " at +" << textAlignment
                                     << " and +" << patternAlignment;
    }
}

TEST(Differential, InstrRefAgainstItsModel) {
    const std::uint32_t seed = TestSeed() + 1;
    SCOPED_TRACE("INSTRBENCH_SEED=" + std::to_string(seed - 1));
    const RoutineEntry& entry = Entry("InstrRef");
    TextSource draw(seed);
    for (int round = 0; round < 20000; ++round) {
        const Bytes& alphabet = Alphabets[draw.Below(5)];
        Bytes text = draw.Text(60, alphabet);
        Bytes pattern = draw.Pattern(text, 1, 6, alphabet);
        const std::int32_t mode = draw.Below(4) - 1; // -1, 0, 1, 2
        const std::int32_t start = 1 + draw.Below(static_cast<int>(text.size()) + 1);
        const auto textAlignment = static_cast<std::size_t>(draw.Below(16));
        const CheckedResult r = AtTheBound(entry, text, pattern, textAlignment, 0, 0, start, mode);
        ASSERT_EQ(r.got, r.expected)
            << Described(round, text, pattern) << " mode " << mode << " start " << start;
    }
}

TEST(Differential, BMOrsDBAgainstItsModel) {
    const std::uint32_t seed = TestSeed() + 2;
    SCOPED_TRACE("INSTRBENCH_SEED=" + std::to_string(seed - 2));
    const RoutineEntry& entry = Entry("BMOrsDB");
    TextSource draw(seed);
    for (int round = 0; round < 20000; ++round) {
        const Bytes& alphabet = Alphabets[draw.Below(5)];
        Bytes text = draw.Text(80, alphabet);
        Bytes pattern = draw.Pattern(text, 8, 20, alphabet);
        // The copy right behind the zero, or a few bytes further: the scan goes through them.
        const auto gap = static_cast<std::size_t>(draw.Below(4));
        const auto alignment = static_cast<std::size_t>(draw.Below(16));
        const CheckedResult r = AtTheBound(entry, text, pattern, alignment, 0, gap, 1, 0);
        ASSERT_EQ(r.got, r.expected)
            << Described(round, text, pattern) << " n " << pattern.size() << " gap " << gap;
    }
}

TEST(Differential, InStringAgainstItsModel) {
    const std::uint32_t seed = TestSeed() + 3;
    SCOPED_TRACE("INSTRBENCH_SEED=" + std::to_string(seed - 3));
    const RoutineEntry& entry = Entry("InString");
    TextSource draw(seed);
    for (int round = 0; round < 20000; ++round) {
        const Bytes& alphabet = Alphabets[draw.Below(5)];
        Bytes text = draw.Text(50, alphabet);
        Bytes pattern = draw.Pattern(text, 1, 8, alphabet);
        const std::int32_t start = draw.Below(static_cast<int>(text.size()) + 4) - 1;
        const auto textAlignment = static_cast<std::size_t>(draw.Below(4));
        const auto patternAlignment = static_cast<std::size_t>(draw.Below(4));
        const CheckedResult r =
            AtTheBound(entry, text, pattern, textAlignment, patternAlignment, 0, start, 0);
        ASSERT_EQ(r.got, r.expected) << Described(round, text, pattern) << " start " << start;
    }
}

} // namespace
