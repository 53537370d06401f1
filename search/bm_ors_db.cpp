// Skip-table search: Sunday's quick search with the pattern's own copy as the sentinel.
//
// The window of n bytes at offset p is compared in 4-byte groups (first, last, n-8, then down
// by 4 while above 0); on a miss it moves by SkipTable[the byte just after the window]. There is
// no end-of-text test: the scan stops at the pattern's stored copy at the latest, since it never
// shifts over an occurrence.
#include "search/search.hpp"

#include <cstdint>
#include <cstring>

namespace {

// One shift per byte value, rebuilt on every call; shared static storage, so calls must not
// overlap.
alignas(16) unsigned char SkipTable[256];

struct alignas(16) SkipLine {
    unsigned char bytes[16];
};

inline bool GroupEqual(const char* window, const char* pattern, std::int32_t k) {
    std::uint32_t a, b;
    std::memcpy(&a, window + k, 4);
    std::memcpy(&b, pattern + k, 4);
    return a == b;
}

// The groups in their order: offset 0, n - 4, n - 8, then n - 12, n - 16 ... while above 0. The
// downward run ends between 0 and 4, so with the group at 0 all n bytes are covered; for n = 8
// the groups lie at 0, 4 and 0.
inline bool WindowEqual(const char* window, const char* pattern, std::int32_t n) {
    if (!GroupEqual(window, pattern, 0)) return false;
    if (!GroupEqual(window, pattern, n - 4)) return false;
    if (!GroupEqual(window, pattern, n - 8)) return false;
    for (std::int32_t k = n - 12; k > 0; k -= 4) {
        if (!GroupEqual(window, pattern, k)) return false;
    }
    return true;
}

} // namespace

std::int32_t BMOrsDB(const char* source, const char* pattern, std::int32_t n) {
    if (n < 8 || n > 254) return 0; // outside what the table and the groups can serve

    // All 256 entries to n + 1 by sixteen 16-byte stores of one line, then the pattern's bytes:
    // a byte that occurs more than once ends with n - (its last index).
    SkipLine line;
    std::memset(line.bytes, n + 1, sizeof line.bytes);
    for (int k = 0; k < 16; ++k)
        std::memcpy(SkipTable + 16 * k, &line, sizeof line);
    for (std::int32_t i = 0; i < n; ++i)
        SkipTable[static_cast<unsigned char>(pattern[i])] = static_cast<unsigned char>(n - i);

    std::int32_t p = 0;
    for (;;) {
        // The shift is fetched before the window is compared.
        std::int32_t shift = SkipTable[static_cast<unsigned char>(source[p + n])];
        if (WindowEqual(source + p, pattern, n)) break;
        p += shift;
    }
    // A match on the pattern's own copy, or at offset 0, reads as "not found".
    const std::int32_t d = static_cast<std::int32_t>(pattern - source);
    return (p == d || p == 0) ? 0 : p;
}
