// SSE2 block search.
//
// Each 16-byte block is compared with 16 copies of the pattern's first byte (R); R compared
// with the block itself marks the end of the text: a byte equals its own compare result only
// when it is 0x00 (compare result 0x00 for any first byte but 0x00) or 0xFF (compare result 0xFF
// when the first byte is 0xFF). So no vector of zeros is needed. Candidates are verified by one
// masked 32-bit compare of pattern bytes 1 to 4 and, for longer patterns, byte by byte from 5.
//
// Each compiler device (the TZCNT encoding, which search/sse2.hpp's LowestBit makes and this
// file switches; the two register barriers and the branch hint below) can be taken out with a
// define of its own, INSTRBENCH_QV_NO_..., so that the paired comparison weighs it against the
// same code without it (InstrQV~no_<device> there).
#include "search/search.hpp"
#include "search/sse2.hpp"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace {

using instrbench::sse2::LoadAligned;
using instrbench::sse2::LoadUnaligned;
using instrbench::sse2::TopBits;

// The TZCNT device of the shared LowestBit (search/sse2.hpp), on unless INSTRBENCH_QV_NO_TZCNT.
#if defined(INSTRBENCH_QV_NO_TZCNT)
constexpr bool UseTzcnt = false;
#else
constexpr bool UseTzcnt = true;
#endif

// The index of the lowest set bit of a mask that is not 0.
inline std::uint32_t LowestBit(std::uint32_t mask) {
    return instrbench::sse2::LowestBit<UseTzcnt>(mask);
}

inline std::uint32_t WordAt(const char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4); // little-endian, any alignment
    return word;
}

// The bytes from 5 on of a candidate at `p` agree with the pattern's up to its zero. Rarely
// reached (only past the word compare), so kept out of line: the candidate loop stays small.
#if defined(_MSC_VER)
__declspec(noinline)
#else
[[gnu::noinline]]
#endif
    bool RestAgrees(const char* p, const char* pattern) {
    for (int j = 5; pattern[j] != 0; ++j) {
        if (pattern[j] != p[j]) return false;
    }
    return true;
}

// A candidate at `p` matches when its next four bytes, the word at `p + 1`, agree with the
// pattern's under the mask (WordAgrees) and, for a pattern of five or more characters, its
// bytes from 5 on agree up to the pattern's zero (RestAgrees). A candidate lies before the
// text's zero, which never equals a pattern byte, so neither reads more than the word's 3 bytes
// past the text's zero. WordAgrees takes the word's own address: so GCC adds the index to the
// block in the load itself instead of forming the candidate's address on the hot path.
inline bool WordAgrees(const char* next, std::uint32_t nextBytesMask, std::uint32_t nextBytesWord) {
    return (WordAt(next) & nextBytesMask) == nextBytesWord;
}

// Pattern bytes 1 to 4 are all characters (so bytes from 5 on are to be compared) exactly when
// their masked word is above 0xFFFFFF.
inline bool HasRest(std::uint32_t nextBytesWord) {
    return nextBytesWord > 0xFFFFFFu;
}

// What a block search needs of the pattern, prepared once per call.
struct PreparedPattern {
    const char* pattern;
    std::uint32_t nextBytesMask; // 8 bits per pattern character among bytes 1 to 4
    std::uint32_t nextBytesWord; // pattern bytes 1 to 4, masked
};

// The test for one more candidate after a failed one. A block with candidates holds one or two,
// so the test is mostly false: told so, GCC lays the candidate loop out with its exit falling
// through to the next block instead of jumping back to the loop's test on every candidate.
#if defined(__has_builtin) && !defined(INSTRBENCH_QV_NO_HINT)
#if __has_builtin(__builtin_expect_with_probability)
#define INSTRBENCH_MORE_CANDIDATES(mask) __builtin_expect_with_probability((mask) != 0, 1, 0.4)
#endif
#endif
#if !defined(INSTRBENCH_MORE_CANDIDATES)
#define INSTRBENCH_MORE_CANDIDATES(mask) ((mask) != 0)
#endif

// One block's step on the common path: the aligned load, R = the block compared with the first
// byte, S = R compared with the block, and one mask of R OR S, returned: not 0 when the block
// holds a candidate or an end mark. R and S are kept for that block. Inlined in every compiler,
// so the walk is straight-line code.
INSTRBENCH_STEP std::uint32_t LookMask(const char* block, __m128i firstCharVector, __m128i& r,
                                       __m128i& s) {
    const __m128i bytes = LoadAligned(block);
    r = _mm_cmpeq_epi8(bytes, firstCharVector);
    s = _mm_cmpeq_epi8(r, bytes);
    std::uint32_t mask = TopBits(_mm_or_si128(r, s));
#if defined(__GNUC__) && !defined(INSTRBENCH_QV_NO_MASK_BARRIER)
    // The mask as it stands, so its extraction is not sunk into the code after the loop and
    // made twice for every block that leaves it. Measured side by side (InstrQV~no_mask_barrier,
    // docs/measurements.md): Clang 3 to 4 % slower on Mainstr and candidate-dense text without
    // it; GCC 12 needs it no longer (level), and the 32-bit GCC builds emit the same code.
    __asm__("" : "+r"(mask));
#endif
    return mask;
}

} // namespace

std::int32_t InstrQV(std::int32_t, const char* source, const char* pattern, std::int32_t) {
    // With a zero first byte no block byte would ever be an end mark: turn it away.
    if (pattern[0] == 0) return 0;

    PreparedPattern p;
    p.pattern = pattern;
    const __m128i firstCharVector = _mm_set1_epi8(pattern[0]);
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
    const char* block = source;
    __m128i first = LoadUnaligned(source);
#if defined(__GNUC__) && !defined(INSTRBENCH_QV_NO_BLOCK1_BARRIER)
    // Keeps block 1 in a register: the 32-bit GCC builds would otherwise store it to the stack
    // and read it back for each compare (1 to 2 % on Mainstr and found prose there; level in
    // the 64-bit builds and MinGW: docs/measurements.md).
    __asm__("" : "+x"(first));
#endif
    __m128i r = _mm_cmpeq_epi8(first, firstCharVector);
    __m128i s = _mm_cmpeq_epi8(r, first);
    // Written out, not through TopBits: GCC 12 then orders the OR's operands the other way and
    // gives block 1 other registers.
    std::uint32_t look = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(r, s)));
    for (;;) {
        // A block that holds a candidate or an end mark (or block 1, whatever it holds): only
        // here are R and S split into the candidate mask and the end mask.
        const std::uint32_t endMask = TopBits(s);
        if (endMask != 0) [[unlikely]] {
            // The end block: a candidate above the first end mark lies past the text and is not
            // looked at, and no block after this one is read.
            std::uint32_t firstCharMask = TopBits(r);
            firstCharMask &= (2u << LowestBit(endMask)) - 1;
            for (; firstCharMask != 0; firstCharMask &= firstCharMask - 1) {
                const std::uint32_t i = LowestBit(firstCharMask);
                if (WordAgrees(block + i + 1, p.nextBytesMask, p.nextBytesWord)) {
                    if (!HasRest(p.nextBytesWord) || RestAgrees(block + i, p.pattern))
                        return static_cast<std::int32_t>(block - source + i + 1);
                }
            }
            return 0;
        }
        // Without an end mark, R OR S is R: its mask is the candidate mask. Nearly every
        // candidate fails the word compare, so that is the path laid out straight.
        for (std::uint32_t firstCharMask = look; INSTRBENCH_MORE_CANDIDATES(firstCharMask);
             firstCharMask &= firstCharMask - 1) {
            const std::uint32_t i = LowestBit(firstCharMask);
            if (WordAgrees(block + i + 1, p.nextBytesMask, p.nextBytesWord)) [[unlikely]] {
                if (!HasRest(p.nextBytesWord) || RestAgrees(block + i, p.pattern))
                    return static_cast<std::int32_t>(block - source + i + 1);
            }
        }

        // Four blocks per trip, each loaded only once the one before has passed its test, so
        // nothing past the end block is read. The trip's one loop-carried step is `block += 64`.
        block = reinterpret_cast<const char*>((reinterpret_cast<std::uintptr_t>(block) + 16) &
                                              ~std::uintptr_t{15});
        for (;; block += 64) {
            if ((look = LookMask(block, firstCharVector, r, s)) != 0) break;
            if ((look = LookMask(block + 16, firstCharVector, r, s)) != 0) {
                block += 16;
                break;
            }
            if ((look = LookMask(block + 32, firstCharVector, r, s)) != 0) {
                block += 32;
                break;
            }
            if ((look = LookMask(block + 48, firstCharVector, r, s)) != 0) {
                block += 48;
                break;
            }
        }
    }
}
