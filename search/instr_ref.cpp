// Reference search, one source position at a time.
//
// Patterns of two or more characters: one 16-bit compare of (byte i | first mask, byte i+1 |
// rest mask) against the same pair of the pattern finds a candidate, which is then verified
// from pattern byte 1 on. Single characters: the rest of the source is measured with ByteLength
// and scanned exactly. A start below 1 continues behind LastMatchPos.
#include "console/console.hpp"
#include "search/search.hpp"

#include <cstdint>

namespace {

// Position of the most recent match of a pattern of two or more characters, from that call's
// source. One for the whole program; written only on such a match.
std::int32_t LastMatchPos = 0;

inline std::uint32_t Byte(const char* text, std::int32_t i) {
    return static_cast<unsigned char>(text[i]);
}

// A source byte under a fold mask. Zero stays zero, so the text's end equals no pattern byte
// under any mask (a bare OR with 0x20 would make it equal a space).
inline std::uint32_t Folded(std::uint32_t byte, std::uint32_t mask) {
    return byte == 0 ? 0 : (byte | mask);
}

enum class Step { Miss, End, Match };

// One scan position of the pair path.
inline Step TryPosition(const char* source, const char* pattern, std::int32_t i, std::uint32_t key,
                        std::uint32_t firstMask, std::uint32_t restMask) {
    std::uint32_t first = Byte(source, i);
    if (first == 0) return Step::End;
    // One 16-bit compare of the pair; a zero at i + 1 makes it differ in every mode.
    std::uint32_t pair = (first | firstMask) | (Folded(Byte(source, i + 1), restMask) << 8);
    if (pair != key) return Step::Miss;
    // Verify from pattern byte 1 on (byte 1 is compared once more).
    for (std::int32_t j = 1; pattern[j] != 0; ++j) {
        std::uint32_t s = Byte(source, i + j);
        if (s == 0 || (s | restMask) != (Byte(pattern, j) | restMask)) return Step::Miss;
    }
    return Step::Match;
}

} // namespace

std::int32_t InstrRef(std::int32_t start, const char* source, const char* pattern,
                      std::int32_t mode) {
    if (pattern[0] == 0) return 0; // an empty pattern matches nothing

    const std::int32_t s = start >= 1 ? start - 1 : LastMatchPos;
    const std::uint32_t firstMask = mode == 0 ? 0x00 : 0x20;
    const std::uint32_t restMask = mode == 1 ? 0x20 : 0x00;

    if (pattern[1] == 0) {
        // One character: exact, whatever the mode; LastMatchPos stays as it is.
        const std::int32_t rest = ByteLength(source + s);
        const char wanted = pattern[0];
        for (std::int32_t k = 0; k < rest; ++k) {
            if (source[s + k] == wanted) return s + k + 1;
        }
        return 0;
    }

    const std::uint32_t key = (Byte(pattern, 0) | firstMask) | ((Byte(pattern, 1) | restMask) << 8);
    // Four positions per pass, each with its own zero test.
    for (std::int32_t i = s;; i += 4) {
        for (std::int32_t k = 0; k < 4; ++k) {
            switch (TryPosition(source, pattern, i + k, key, firstMask, restMask)) {
            case Step::End:
                return 0;
            case Step::Match:
                LastMatchPos = i + k + 1;
                return i + k + 1;
            case Step::Miss:
                break;
            }
        }
    }
}
