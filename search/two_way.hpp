// Two-Way: the offset of the first occurrence of a pattern x[0, m) in a text y[0, n), or -1,
// for any bytes (a zero is a byte like any other: neither side is taken as zero-terminated).
//
// Crochemore and Perrin's algorithm: the pattern is cut at a critical factorisation, found from
// its two maximal suffixes (under the byte order and its opposite); each shift compares the
// right half left to right and then the left half right to left, and a pattern whose left half
// repeats with the right half's period remembers how much of it the last shift already matched.
// At most 2n byte compares after O(m) preparation, O(1) space, no allocation.
//
// Reads exactly the n text bytes and the m pattern bytes it is given: never a byte before either
// start or at y[n] or x[m].
//
// Header-only, with internal linkage like the rest of a routine file: the baseline build and the
// comparison's placed copies compile a routine's .cpp by including it, inside a namespace of its
// own or once per placement, and each copy keeps its own Two-Way.
#pragma once

#include <cstddef>
#include <cstring>

namespace instrbench {
namespace {

// The maximal suffix of x[0, m) under the byte order (or, with `reverse`, its opposite): returns
// the index before its first byte (-1 for the whole of x) and sets `period` to its period.
inline std::ptrdiff_t MaximalSuffix(const unsigned char* x, std::ptrdiff_t m, bool reverse,
                                    std::ptrdiff_t& period) {
    std::ptrdiff_t before = -1, j = 0, k = 1;
    period = 1;
    while (j + k < m) {
        const unsigned a = x[j + k], b = x[before + k];
        if (reverse ? a > b : a < b) {
            j += k;
            k = 1;
            period = j - before;
        } else if (a == b) {
            if (k != period) {
                ++k;
            } else {
                j += period;
                k = 1;
            }
        } else {
            before = j;
            j = before + 1;
            k = period = 1;
        }
    }
    return before;
}

// The offset of the first occurrence of x[0, m) in y[0, n), or -1 (0 for an empty pattern, as
// std::string_view::find gives).
inline std::ptrdiff_t TwoWay(const unsigned char* y, std::ptrdiff_t n, const unsigned char* x,
                             std::ptrdiff_t m) {
    std::ptrdiff_t p1, p2;
    const std::ptrdiff_t s1 = MaximalSuffix(x, m, false, p1);
    const std::ptrdiff_t s2 = MaximalSuffix(x, m, true, p2);
    const std::ptrdiff_t ell =
        s1 > s2 ? s1 : s2; // the critical factorisation: x[0, ell] x[ell+1, m)
    std::ptrdiff_t period = s1 > s2 ? p1 : p2;
    if (std::memcmp(x, x + period, static_cast<std::size_t>(ell + 1)) == 0) {
        // x is periodic with `period`: after a match of the right half, the left half's first
        // m - period bytes are already known to agree at the next shift.
        std::ptrdiff_t memory = -1;
        for (std::ptrdiff_t j = 0; j <= n - m;) {
            std::ptrdiff_t i = (ell > memory ? ell : memory) + 1;
            while (i < m && x[i] == y[i + j])
                ++i;
            if (i >= m) {
                i = ell;
                while (i > memory && x[i] == y[i + j])
                    --i;
                if (i <= memory) return j;
                j += period;
                memory = m - period - 1;
            } else {
                j += i - ell;
                memory = -1;
            }
        }
        return -1;
    }
    period = (ell + 1 > m - ell - 1 ? ell + 1 : m - ell - 1) + 1;
    for (std::ptrdiff_t j = 0; j <= n - m;) {
        std::ptrdiff_t i = ell + 1;
        while (i < m && x[i] == y[i + j])
            ++i;
        if (i >= m) {
            i = ell;
            while (i >= 0 && x[i] == y[i + j])
                --i;
            if (i < 0) return j;
            j += period;
        } else {
            j += i - ell;
        }
    }
    return -1;
}

} // namespace
} // namespace instrbench
