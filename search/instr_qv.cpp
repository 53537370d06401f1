// SSE2 block search.
//
// Each 16-byte block is compared with 16 copies of the pattern's first byte (R); R compared
// with the block itself marks the end of the text: a byte equals its own compare result only
// when it is 0x00 (compare result 0x00 for any first byte but 0x00) or 0xFF (compare result 0xFF
// when the first byte is 0xFF). So no vector of zeros is needed. Candidates are verified by one
// masked 32-bit compare of pattern bytes 1 to 4 and, for longer patterns, byte by byte from 5.
#include "search/search.hpp"

#include <emmintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

inline std::uint32_t WordAt(const char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4); // little-endian, any alignment
    return word;
}

inline int LowestBit(std::uint32_t mask) { return std::countr_zero(mask); }

// The candidate at `p` matches when its next four bytes agree under the mask and, for a pattern
// of five or more characters, its bytes from 5 on agree up to the pattern's zero. A candidate
// lies before the text's zero, which never equals a pattern byte, so this stops inside the text.
inline bool Verifies(const char* p, const char* pattern, std::uint32_t nextBytesMask,
                     std::uint32_t nextBytesWord) {
    if ((WordAt(p + 1) & nextBytesMask) != nextBytesWord) return false;
    // Above 0xFFFFFF exactly when pattern bytes 1 to 4 are all non-zero.
    if (nextBytesWord > 0xFFFFFFu) {
        for (int j = 5; pattern[j] != 0; ++j) {
            if (pattern[j] != p[j]) return false;
        }
    }
    return true;
}

// What a block search needs of the pattern, prepared once per call.
struct PreparedPattern {
    const char* pattern;
    __m128i firstCharVector;     // 16 copies of pattern byte 0
    std::uint32_t nextBytesMask; // 8 bits per pattern character among bytes 1 to 4
    std::uint32_t nextBytesWord; // pattern bytes 1 to 4, masked
};

constexpr std::int32_t GoOn = -1;

// One block at `block`, loaded in `bytes`: the result when the search ends in it, else GoOn.
inline std::int32_t ExamineBlock(__m128i bytes, const char* block, const char* source,
                                 const PreparedPattern& p) {
    __m128i r = _mm_cmpeq_epi8(bytes, p.firstCharVector);
    std::uint32_t firstCharMask = static_cast<std::uint32_t>(_mm_movemask_epi8(r));
    std::uint32_t endMask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(r, bytes)));
    if (endMask == 0) {
        while (firstCharMask != 0) {
            int i = LowestBit(firstCharMask);
            if (Verifies(block + i, p.pattern, p.nextBytesMask, p.nextBytesWord))
                return static_cast<std::int32_t>(block - source) + i + 1;
            firstCharMask &= firstCharMask - 1;
        }
        return GoOn;
    }
    // End block: a candidate above the first end mark lies past the text and ends the search.
    int e = LowestBit(endMask);
    while (firstCharMask != 0) {
        int i = LowestBit(firstCharMask);
        if (i > e) return 0;
        if (Verifies(block + i, p.pattern, p.nextBytesMask, p.nextBytesWord))
            return static_cast<std::int32_t>(block - source) + i + 1;
        firstCharMask &= firstCharMask - 1;
    }
    return 0;
}

} // namespace

std::int32_t InstrQV(std::int32_t, const char* source, const char* pattern, std::int32_t) {
    // With a zero first byte no block byte would ever be an end mark: turn it away.
    if (pattern[0] == 0) return 0;

    PreparedPattern p;
    p.pattern = pattern;
    p.firstCharVector = _mm_set1_epi8(pattern[0]);
    const std::uint32_t word = WordAt(pattern + 1); // read whatever the pattern's length
    // The first zero among bytes 1 to 4 decides; the pattern is never counted further.
    if (pattern[1] == 0)
        p.nextBytesMask = 0;
    else if (pattern[2] == 0)
        p.nextBytesMask = 0xFFu;
    else if (pattern[3] == 0)
        p.nextBytesMask = 0xFFFFu;
    else if (pattern[4] == 0)
        p.nextBytesMask = 0xFFFFFFu;
    else
        p.nextBytesMask = 0xFFFFFFFFu;
    p.nextBytesWord = word & p.nextBytesMask;

    // Block 1 starts at the source, at any alignment. Every later block starts at the next
    // 16-byte boundary above the one before and is loaded aligned; when the source is m bytes
    // past a boundary, block 2 repeats the last m bytes of block 1.
    std::int32_t result =
        ExamineBlock(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source)), source, source, p);
    const char* block = reinterpret_cast<const char*>(
        (reinterpret_cast<std::uintptr_t>(source) + 16) & ~std::uintptr_t{15});
    for (; result == GoOn; block += 16)
        result =
            ExamineBlock(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), block, source, p);
    return result;
}
