// The floor's SSE2 loop. It lives beside the benchmark, not in search/: it is no search routine,
// only the benchmark may link it, and search/'s sources are the benchmark's `source` text, whose
// drawn patterns a new file there would move.
#include "bench/floor.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {

// One bit per byte of the 64 at `p` that is zero, bit i for byte i.
std::uint64_t ZeroBits(__m128i z0, __m128i z1, __m128i z2, __m128i z3) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(z0))) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(z1))) << 16 |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(z2))) << 32 |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(z3))) << 48;
}

__m128i Zeros(const char* p) {
    return _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

// The compares with zero of the 64 bytes at `p` ORed into the four accumulators; true when they
// hold a zero now.
inline bool Accumulate(const char* p, __m128i& a0, __m128i& a1, __m128i& a2, __m128i& a3) {
    a0 = _mm_or_si128(a0, Zeros(p));
    a1 = _mm_or_si128(a1, Zeros(p + 16));
    a2 = _mm_or_si128(a2, Zeros(p + 32));
    a3 = _mm_or_si128(a3, Zeros(p + 48));
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a0, a1), _mm_or_si128(a2, a3))) != 0;
}

} // namespace

std::size_t ZeroFloor(const char* text) {
    const std::size_t head = reinterpret_cast<std::uintptr_t>(text) % 64;
    const char* p = text - head;
    // The first 64 bytes alone, the bytes before the text left out.
    const std::uint64_t first =
        ZeroBits(Zeros(p), Zeros(p + 16), Zeros(p + 32), Zeros(p + 48)) >> head;
    if (first != 0) return static_cast<std::size_t>(std::countr_zero(first));
    // The accumulators stay 0 until the 64 bytes that hold the zero, so at the branch they hold
    // those 64 bytes' compares and nothing else.
    __m128i a0 = _mm_setzero_si128(), a1 = a0, a2 = a0, a3 = a0;
    for (;;) {
        p += 64;
        if (Accumulate(p, a0, a1, a2, a3)) break;
    }
    return static_cast<std::size_t>(p - text) +
           static_cast<std::size_t>(std::countr_zero(ZeroBits(a0, a1, a2, a3)));
}

std::size_t ZeroFloorUpTo(const char* text, std::size_t bytes) {
    const std::size_t head = reinterpret_cast<std::uintptr_t>(text) % 64;
    const char* p = text - head;
    const char* const last = text + bytes - 1;
    const std::uint64_t first =
        ZeroBits(Zeros(p), Zeros(p + 16), Zeros(p + 32), Zeros(p + 48)) >> head;
    if (first != 0) return std::min(bytes, static_cast<std::size_t>(std::countr_zero(first)));
    // As in ZeroFloor, with the walk's end tested beside its zero: one compare a group more.
    __m128i a0 = _mm_setzero_si128(), a1 = a0, a2 = a0, a3 = a0;
    for (;;) {
        if (last < p + 64) return bytes;
        p += 64;
        if (Accumulate(p, a0, a1, a2, a3)) break;
    }
    const std::size_t zero = static_cast<std::size_t>(p - text) +
                             static_cast<std::size_t>(std::countr_zero(ZeroBits(a0, a1, a2, a3)));
    return std::min(bytes, zero);
}
