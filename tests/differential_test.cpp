// Randomized runs of each routine against a naive model of its own rules. The seed is printed
// with every failure and can be set with INSTRBENCH_SEED.
#include "search/search.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <random>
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

bool MatchesAt(const Bytes& text, std::size_t at, const Bytes& pattern) {
    return at + pattern.size() <= text.size() && text.compare(at, pattern.size(), pattern) == 0;
}

std::int32_t BlockSearchModel(const Bytes& text, const Bytes& pattern) {
    if (pattern.empty()) return 0;
    if (static_cast<unsigned char>(pattern[0]) == 0xFF) {
        // Every 0xFF byte is an end mark too: only the first one can match.
        std::size_t first = text.find('\xFF');
        if (first == Bytes::npos) return 0;
        return MatchesAt(text, first, pattern) ? static_cast<std::int32_t>(first) + 1 : 0;
    }
    std::size_t at = text.find(pattern);
    return at == Bytes::npos ? 0 : static_cast<std::int32_t>(at) + 1;
}

TEST(Differential, InstrQVAgainstItsModel) {
    const std::uint32_t seed = TestSeed();
    SCOPED_TRACE("INSTRBENCH_SEED=" + std::to_string(seed));
    TextSource draw(seed);
    for (int round = 0; round < 20000; ++round) {
        const Bytes& alphabet = Alphabets[draw.Below(5)];
        Bytes text = draw.Text(70, alphabet);
        Bytes pattern = draw.Pattern(text, 1, 9, alphabet);
        // A copy of the pattern right behind the zero: a trap for a search that looks past it.
        PlacedText source(text, static_cast<std::size_t>(draw.Below(16)), pattern);
        PlacedText placedPattern(pattern, static_cast<std::size_t>(draw.Below(16)));
        ASSERT_EQ(InstrQV(1, source.get(), placedPattern.get(), 0), BlockSearchModel(text, pattern))
            << "round " << round << " text length " << text.size() << " pattern length "
            << pattern.size();
    }
}

std::int32_t ReferenceModel(const Bytes& text, std::size_t from, const Bytes& pattern,
                            std::int32_t mode) {
    const unsigned firstMask = mode == 0 ? 0 : 0x20, restMask = mode == 1 ? 0x20 : 0;
    auto equal = [](unsigned char s, unsigned char p, unsigned mask) {
        return s != 0 && (s | mask) == (p | mask);
    };
    for (std::size_t i = from; i < text.size(); ++i) {
        if (pattern.size() == 1) {
            if (text[i] == pattern[0]) return static_cast<std::int32_t>(i) + 1;
            continue;
        }
        bool match = equal(static_cast<unsigned char>(text[i]),
                           static_cast<unsigned char>(pattern[0]), firstMask);
        for (std::size_t j = 1; match && j < pattern.size(); ++j)
            match = i + j < text.size() && equal(static_cast<unsigned char>(text[i + j]),
                                                 static_cast<unsigned char>(pattern[j]), restMask);
        if (match) return static_cast<std::int32_t>(i) + 1;
    }
    return 0;
}

TEST(Differential, InstrRefAgainstItsModel) {
    const std::uint32_t seed = TestSeed() + 1;
    SCOPED_TRACE("INSTRBENCH_SEED=" + std::to_string(seed - 1));
    TextSource draw(seed);
    for (int round = 0; round < 20000; ++round) {
        const Bytes& alphabet = Alphabets[draw.Below(5)];
        Bytes text = draw.Text(60, alphabet);
        Bytes pattern = draw.Pattern(text, 1, 6, alphabet);
        const std::int32_t mode = draw.Below(4) - 1; // -1, 0, 1, 2
        const std::int32_t start = 1 + draw.Below(static_cast<int>(text.size()) + 1);
        const Bytes behind = pattern;
        ASSERT_EQ(InstrRef(start, (text + '\0' + behind).c_str(), pattern.c_str(), mode),
                  ReferenceModel(text, static_cast<std::size_t>(start - 1), pattern, mode))
            << "round " << round << " mode " << mode << " start " << start;
    }
}

TEST(Differential, BMOrsDBAgainstItsModel) {
    const std::uint32_t seed = TestSeed() + 2;
    SCOPED_TRACE("INSTRBENCH_SEED=" + std::to_string(seed - 2));
    TextSource draw(seed);
    for (int round = 0; round < 20000; ++round) {
        const Bytes& alphabet = Alphabets[draw.Below(5)];
        Bytes text = draw.Text(80, alphabet);
        Bytes pattern = draw.Pattern(text, 8, 20, alphabet);
        const Bytes block = text + '\0' + pattern + '\0';
        const std::size_t copy = text.size() + 1;
        std::size_t at = 0;
        while (!MatchesAt(block, at, pattern))
            ++at; // stops at the copy at the latest
        const std::int32_t model = (at == copy || at == 0) ? 0 : static_cast<std::int32_t>(at);
        ASSERT_EQ(
            BMOrsDB(block.data(), block.data() + copy, static_cast<std::int32_t>(pattern.size())),
            model)
            << "round " << round << " n " << pattern.size();
    }
}

std::int32_t LibraryModel(std::int32_t start, const Bytes& text, const Bytes& pattern) {
    const auto length = static_cast<std::int32_t>(text.size());
    const auto patternLength = static_cast<std::int32_t>(pattern.size());
    if (start < 1) return -2;
    if (patternLength >= length) return -1;
    if (start > length - patternLength + 1) return -2;
    std::size_t at = text.find(pattern, static_cast<std::size_t>(start - 1));
    return at == Bytes::npos ? 0 : static_cast<std::int32_t>(at) + 1;
}

TEST(Differential, InStringAgainstItsModel) {
    const std::uint32_t seed = TestSeed() + 3;
    SCOPED_TRACE("INSTRBENCH_SEED=" + std::to_string(seed - 3));
    TextSource draw(seed);
    for (int round = 0; round < 20000; ++round) {
        const Bytes& alphabet = Alphabets[draw.Below(5)];
        Bytes text = draw.Text(50, alphabet);
        Bytes pattern = draw.Pattern(text, 1, 8, alphabet);
        const std::int32_t start = draw.Below(static_cast<int>(text.size()) + 4) - 1;
        PlacedText source(text, static_cast<std::size_t>(draw.Below(4)), pattern);
        PlacedText placedPattern(pattern, static_cast<std::size_t>(draw.Below(4)));
        ASSERT_EQ(InString(start, source.get(), placedPattern.get()),
                  LibraryModel(start, text, pattern))
            << "round " << round << " start " << start;
    }
}

} // namespace
