// The vector part of instrbench_compare's probe, shared with tools/host_states.cpp: one scan of
// a 4 KiB buffer in the first-level cache for `byte`, with 16-byte loads, compares and byte
// masks, returning the masks summed (so no compiler drops the scan). Give it the buffer through
// a volatile pointer: a compiler that knows the bytes scans nothing.
#pragma once

#include <cstdint>

#include <emmintrin.h>

inline std::uint64_t ScanForByte(const unsigned char* buffer, char byte) {
    const __m128i needle = _mm_set1_epi8(byte);
    std::uint64_t found = 0;
    for (int offset = 0; offset < 4096; offset += 64) {
        const auto* line = reinterpret_cast<const __m128i*>(buffer + offset);
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_load_si128(line), needle),
                                      _mm_cmpeq_epi8(_mm_load_si128(line + 1), needle)),
                         _mm_or_si128(_mm_cmpeq_epi8(_mm_load_si128(line + 2), needle),
                                      _mm_cmpeq_epi8(_mm_load_si128(line + 3), needle)));
        found += static_cast<unsigned>(_mm_movemask_epi8(hits));
    }
    return found;
}
