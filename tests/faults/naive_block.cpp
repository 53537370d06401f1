// NaiveBlock: a routine of one's own with a fault the certificate must name. It finds the
// lengths of the text and the pattern with aligned 16-byte loads, the first thing an SSE2 tuner
// writes: it reads up to 15 bytes before a start that is not on a 16-byte boundary, and up to 15
// past the zero, to the end of the zero's block. It declares `ReadContract{}` (nothing past
// either zero), so both reads break its contract. No page can stand inside an aligned block, so
// a release build's guards never see them; the AddressSanitizer build beside it does.
//
// A fixture: tests/check_certify_naive_block.cmake builds it with
//   -DINSTRBENCH_USER_ROUTINES=tests/faults/naive_block.cpp
// and tests/faults/20-naive-block-user-routine.patch puts it in routines/user/.
#include "routines/routines.hpp"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace {

// The bytes before the zero, from the aligned blocks that hold them.
std::size_t BlockLength(const char* s) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(s);
    const char* block = reinterpret_cast<const char*>(at & ~std::uintptr_t{15});
    // Bytes of the first block before the start do not count.
    std::uint32_t skip = ~0u << (at & 15);
    const __m128i zero = _mm_setzero_si128();
    for (;; block += 16, skip = ~0u) {
        const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
        const std::uint32_t zeros =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero))) & skip;
        if (zeros != 0) {
            std::uint32_t index = 0;
            while ((zeros >> index & 1) == 0)
                ++index;
            return static_cast<std::size_t>(block + index - s);
        }
    }
}

// The 1-based position of the first occurrence, or 0.
std::int32_t NaiveBlock(const SearchCall& call) {
    const std::size_t n = BlockLength(call.text);
    const std::size_t m = BlockLength(call.pattern);
    if (m > n) return 0;
    const char* last = call.text + (n - m); // the last place the pattern fits
    for (const char* p = call.text; p <= last; ++p) {
        p = static_cast<const char*>(std::memchr(p, call.pattern[0], last - p + 1));
        if (p == nullptr) return 0;
        if (std::memcmp(p, call.pattern, m) == 0)
            return static_cast<std::int32_t>(p - call.text) + 1;
    }
    return 0;
}

const RoutineRegistration Registration{{
    .name = "NaiveBlock",
    .search = NaiveBlock,
    .model = FirstMatch,
    .contract = ReadContract{}, // as its author believes: nothing past either zero
    .knownAnswers = FirstMatchAnswers(),
}};

} // namespace
