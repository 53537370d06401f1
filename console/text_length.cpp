#include "console/console.hpp"

#include <cstring>

namespace {

// Bit 7 of each byte of the result is set for every zero byte of `word` (and possibly for a
// byte 0x01 right above a zero, through the borrow; the lowest flag is always a real zero).
inline std::uint32_t ZeroFlags(std::uint32_t word) {
    return (word - 0x01010101u) & ~word & 0x80808080u;
}

inline std::uint32_t WordAt(const char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4); // little-endian, any alignment
    return word;
}

// Index of the first zero byte from the flags of the word that holds it.
inline std::int32_t ZeroIndex(std::uint32_t flags) {
    if (flags & 0x8080u) return (flags & 0x80u) ? 0 : 1;
    return (flags & 0x800000u) ? 2 : 3;
}

} // namespace

std::int32_t TextLength(const char* text) {
    // Words are read from the text's first byte on, not from a word boundary, so the last word
    // reaches at most 3 bytes past the zero. Four words per pass, each tested on its own.
    const char* p = text;
    std::uint32_t flags;
    for (;; p += 16) {
        if ((flags = ZeroFlags(WordAt(p))) != 0) break;
        if ((flags = ZeroFlags(WordAt(p + 4))) != 0) {
            p += 4;
            break;
        }
        if ((flags = ZeroFlags(WordAt(p + 8))) != 0) {
            p += 8;
            break;
        }
        if ((flags = ZeroFlags(WordAt(p + 12))) != 0) {
            p += 12;
            break;
        }
    }
    return static_cast<std::int32_t>(p - text) + ZeroIndex(flags);
}
