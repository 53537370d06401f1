// What the SSE2 block searches (InstrQV, InstrFL) share: 16-byte loads, the mask of a compare,
// the lowest set bit of a mask, and the step macro that inlines a block's step in every compiler.
//
// Header-only, with internal linkage like the rest of a routine file: the baseline build and the
// comparison's placed copies compile a routine's .cpp by including it, inside a namespace of its
// own or once per placement, and each copy keeps its own helpers (InstrQV~no_tzcnt's LowestBit
// is not InstrQV's).
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstdint>

// A block's step, inlined wherever it is called.
#if defined(_MSC_VER)
#define INSTRBENCH_STEP __forceinline
#else
#define INSTRBENCH_STEP [[gnu::always_inline]] inline
#endif

namespace instrbench::sse2 {
namespace {

inline __m128i LoadAligned(const char* p) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}
inline __m128i LoadUnaligned(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
// The top bit of each of the 16 bytes: bit i for byte i.
inline std::uint32_t TopBits(__m128i v) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(v));
}

// The index of the lowest set bit of a mask that is not 0. Unsigned, so a compiler adds it to
// an address without a sign extension.
//
// `Tzcnt`, a routine's own switch (InstrQV's INSTRBENCH_QV_NO_TZCNT turns it off): Clang on x86
// is made to emit TZCNT's encoding (REP BSF), as GCC does by itself. A processor without BMI
// reads it as BSF, with the same result for a mask that is not 0; one with BMI runs it as TZCNT,
// a single fast micro-op, where BSF is slow (Zen 3). Clang would emit plain BSF.
template <bool Tzcnt = true> inline std::uint32_t LowestBit(std::uint32_t mask) {
#if defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
    if constexpr (Tzcnt) {
        std::uint32_t index;
        __asm__("rep bsf %1, %0" : "=r"(index) : "r"(mask) : "cc");
        return index;
    }
#endif
    return static_cast<std::uint32_t>(std::countr_zero(mask));
}

// The bits below the lowest set bit of `zeroMask`; all 16 when it is 0.
inline std::uint32_t BelowFirst(std::uint32_t zeroMask) {
    return zeroMask == 0 ? 0xFFFFu : (zeroMask & (0u - zeroMask)) - 1;
}

// The 16-byte boundary at or below `p`.
inline const char* AlignDown(const char* p) {
    return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{15});
}

} // namespace
} // namespace instrbench::sse2
