// SSE2 pair-filter search.
//
// The walk anchors on the pattern's last byte: each aligned 16-byte block of the text is
// compared with 16 copies of the last byte, and the 16 bytes that stand as far before it as the
// pair byte stands before the last in the pattern (an unaligned load, of bytes the walk has
// already passed) with 16 copies of the pair byte: the rarest of the pattern's first 8 by a
// fixed table of byte ranks. A position whose two bytes both agree is a candidate; the same
// aligned block is tested for the zero before the next one is loaded, so no read ever passes
// the zero's aligned block, and the load behind never starts before the text. The first 16
// start positions, whose load behind would start before the text, are taken from block 1 (16
// bytes at the text's start) by their first byte, then their last.
//
// The filter widens as the text demands. A last byte that ordinary text hardly holds is looked
// for alone (one compare per block, as InstrQV does with its first byte; the pair byte is
// compared only in a block with a hit), until hits crowd; then the pair; where failed candidates
// still crowd (a small alphabet, such as DNA's), two more pattern bytes join. Failed
// verifications are charged to a budget that grows with the bytes walked; once it is spent, the
// rest of the text is searched by Two-Way (search/two_way.hpp), which is linear.
#include "search/search.hpp"
#include "search/sse2.hpp"
#include "search/two_way.hpp"

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using instrbench::TwoWay;
using instrbench::sse2::AlignDown;
using instrbench::sse2::BelowFirst;
using instrbench::sse2::LoadAligned;
using instrbench::sse2::LoadUnaligned;
using instrbench::sse2::LowestBit;
using instrbench::sse2::TopBits;

using Bytes = const unsigned char*;

// The pattern's length, 16 bytes at a time from its first byte: reads up to 15 bytes past its
// zero.
inline std::size_t PatternLength(const char* pattern) {
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t n = 0;; n += 16) {
        const std::uint32_t zeros = TopBits(_mm_cmpeq_epi8(LoadUnaligned(pattern + n), zero));
        if (zeros != 0) return n + LowestBit(zeros);
    }
}

// The text's zero, from an aligned block `block` inside the text with no zero before it: aligned
// loads only, so it reads nothing past the zero's aligned block.
const char* ZeroFrom(const char* block) {
    const __m128i zero = _mm_setzero_si128();
    for (;; block += 16) {
        const std::uint32_t zeros = TopBits(_mm_cmpeq_epi8(LoadAligned(block), zero));
        if (zeros != 0) return block + LowestBit(zeros);
    }
}

// ---- verification ----

// The pattern's bytes agree with the text's at `p`; every byte of [p, p + m) lies before the
// text's zero. A pattern of 2 or 3 bytes is only asked once its first and last agree; a longer
// one is compared whole, by overlapping words up to 16 bytes and 16-byte chunks beyond (the
// last one ending at the last byte); `work` grows by the chunks compared, for the budget.
inline bool Agrees(const char* p, const char* pattern, std::size_t m, std::size_t& work) {
    if (m <= 3) return m < 3 || p[1] == pattern[1];
    if (m <= 8) {
        std::uint32_t a, b, c, d;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, pattern, 4);
        std::memcpy(&c, p + m - 4, 4);
        std::memcpy(&d, pattern + m - 4, 4);
        return ((a ^ b) | (c ^ d)) == 0;
    }
    if (m <= 16) {
        std::uint64_t a, b, c, d;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, pattern, 8);
        std::memcpy(&c, p + m - 8, 8);
        std::memcpy(&d, pattern + m - 8, 8);
        return ((a ^ b) | (c ^ d)) == 0;
    }
    // The last chunk is the one that ends at the pattern's last byte, overlapping the one before.
    for (std::size_t i = 0;; i += 16) {
        if (i > m - 16) i = m - 16;
        ++work;
        const __m128i t = LoadUnaligned(p + i), q = LoadUnaligned(pattern + i);
        if (TopBits(_mm_cmpeq_epi8(t, q)) != 0xFFFFu) return false;
        if (i == m - 16) return true;
    }
}

// What the walk knows of the pattern and spends on failed candidates.
struct Walk {
    const char* source;
    const char* pattern;
    std::size_t length; // of the pattern
    std::size_t work;   // failed candidates, the 16-byte chunks their compares took, and the
                        // blocks with a hit while the last byte is looked for alone
};

// The verification budget: failed candidates may cost one unit per 8 bytes walked, plus a
// start of 64. Past it, Two-Way takes over: so a walk costs O(n + m) however the candidates
// fall.
inline bool BudgetSpent(const Walk& w, const char* walked) {
    return w.work > static_cast<std::size_t>(walked - w.source) / 8 + 64;
}

// The first occurrence at or after `from`, by Two-Way, in a text whose zero is at `zero`. A
// 1-based position, or 0.
std::int32_t FinishByTwoWay(const Walk& w, const char* from, const char* zero) {
    if (zero - from < static_cast<std::ptrdiff_t>(w.length)) return 0;
    const std::ptrdiff_t at =
        TwoWay(reinterpret_cast<Bytes>(from), zero - from, reinterpret_cast<Bytes>(w.pattern),
               static_cast<std::ptrdiff_t>(w.length));
    return at < 0 ? 0 : static_cast<std::int32_t>(from - w.source + at + 1);
}

// A pattern of one byte: each aligned block compared with it and with zero.
std::int32_t SingleByte(const char* source, char c) {
    const __m128i wanted = _mm_set1_epi8(c), zero = _mm_setzero_si128();
    const __m128i first = LoadUnaligned(source);
    std::uint32_t found =
        TopBits(_mm_cmpeq_epi8(first, wanted)) & BelowFirst(TopBits(_mm_cmpeq_epi8(first, zero)));
    if (found != 0) return static_cast<std::int32_t>(LowestBit(found) + 1);
    if (TopBits(_mm_cmpeq_epi8(first, zero)) != 0) return 0;
    for (const char* block = AlignDown(source) + 16;; block += 16) {
        const __m128i bytes = LoadAligned(block);
        const __m128i hit = _mm_cmpeq_epi8(bytes, wanted);
        const __m128i end = _mm_cmpeq_epi8(bytes, zero);
        if (TopBits(_mm_or_si128(hit, end)) == 0) continue;
        found = TopBits(hit) & BelowFirst(TopBits(end));
        if (found != 0) return static_cast<std::int32_t>(block - source + LowestBit(found) + 1);
        return 0;
    }
}

// How often ordinary text (prose, source code, UTF-8) holds a byte, in rough classes from 0
// (hardly ever) to 9 (a space): a fixed judgement, not a measured table, used to pick the
// filter's bytes.
struct ByteRanks {
    unsigned char rank[256];
};

constexpr ByteRanks MakeByteRanks() {
    ByteRanks r{};
    for (int c = 0x80; c < 0x100; ++c)
        r.rank[c] = 4; // UTF-8 texts are full of them
    const char* const classes[] = {
        "JQXZ#`|~^\\@$%\x7F",   // 1
        "qzjxKVYUWOB+!?&<>[]",  // 2
        "0123456789HGFLNMRDPE", // 3
        "kvKAICST_{}*:\"'/",    // 4
        "bgwyp(),;=-\r\t",      // 5
        "cdfmu.\n",             // 6
        "hlrs",                 // 7
        "aeinot",               // 8
        " ",                    // 9
    };
    for (int k = 0; k < 9; ++k)
        for (const char* c = classes[k]; *c != 0; ++c)
            r.rank[static_cast<unsigned char>(*c)] = static_cast<unsigned char>(k + 1);
    return r;
}

constexpr ByteRanks Ranks = MakeByteRanks();

// A last byte this rare is filtered on alone at first: one compare per block, as InstrQV's.
inline bool RareAlone(char c) {
    return Ranks.rank[static_cast<unsigned char>(c)] <= 1;
}

// The pattern byte to pair with the last: the rarest by the ranks among its first 8 (the first
// of equals). Measured against the first byte (built with INSTRBENCH_FL_FIRST_AND_LAST=1), it
// takes a sixth off the found patterns of the real texts and a tenth off Mainstr; scanning the
// whole pattern instead gained no more there and doubled a call's time on a 256-byte text.
inline std::size_t PairByte(const char* pattern, std::size_t distance) {
#if INSTRBENCH_FL_FIRST_AND_LAST
    (void)pattern;
    (void)distance;
    return 0;
#else
    std::size_t at = 0;
    const std::size_t scan = distance < 8 ? distance : 8;
    for (std::size_t i = 1; i < scan; ++i)
        if (Ranks.rank[static_cast<unsigned char>(pattern[i])] <
            Ranks.rank[static_cast<unsigned char>(pattern[at])])
            at = i;
    return at;
#endif
}

// What a walk compares at each anchor: the pattern's last byte with the aligned block, its pair
// byte with the 16 bytes `pairBehind` behind, and `Extra` more of its bytes at their own
// distances (-1: the last byte alone, the pair byte only in a block that holds a hit).
struct Filter {
    std::size_t distance; // from the pattern's first byte to its last
    std::size_t pairBehind;
    std::size_t behind[2];
    __m128i last, pair, extra[2];
};

Filter MakeFilter(const char* pattern, std::size_t distance, std::size_t pairAt, std::size_t extra0,
                  std::size_t extra1) {
    Filter f;
    f.distance = distance;
    f.pairBehind = distance - pairAt;
    f.last = _mm_set1_epi8(pattern[distance]);
    f.pair = _mm_set1_epi8(pattern[pairAt]);
    f.behind[0] = distance - extra0;
    f.behind[1] = distance - extra1;
    f.extra[0] = _mm_set1_epi8(pattern[extra0]);
    f.extra[1] = _mm_set1_epi8(pattern[extra1]);
    return f;
}

// One anchor block's mask: bit i set when block byte i is the text's zero, or when it and the
// bytes behind it agree with the filter's. The block is kept in `anchor`.
template <int Extra>
INSTRBENCH_STEP std::uint32_t AnchorMask(const char* block, const Filter& f, __m128i& anchor) {
    anchor = LoadAligned(block);
    __m128i agree = _mm_cmpeq_epi8(anchor, f.last);
    if (Extra >= 0)
        agree = _mm_and_si128(agree, _mm_cmpeq_epi8(LoadUnaligned(block - f.pairBehind), f.pair));
    if (Extra >= 1)
        agree =
            _mm_and_si128(agree, _mm_cmpeq_epi8(LoadUnaligned(block - f.behind[0]), f.extra[0]));
    if (Extra >= 2)
        agree =
            _mm_and_si128(agree, _mm_cmpeq_epi8(LoadUnaligned(block - f.behind[1]), f.extra[1]));
    std::uint32_t mask = TopBits(_mm_or_si128(agree, _mm_cmpeq_epi8(anchor, _mm_setzero_si128())));
#if defined(__GNUC__)
    // The mask as it stands: GCC would otherwise recompute its parts after the loop.
    __asm__("" : "+r"(mask));
#endif
    return mask;
}

// More failed candidates (and, filtering on the last byte alone, blocks with a hit) than one
// per `per` bytes walked, past a start of 32: a text on which the filter does not sift enough
// (a small alphabet, such as DNA's), so the walk takes more bytes.
inline bool CandidatesCrowd(const Walk& w, const char* walked, std::size_t per) {
    return w.work > static_cast<std::size_t>(walked - w.source) / per + 32;
}

// The walk over anchor blocks from `block`, which must lie at or after the first anchor block.
// A 1-based position or 0; or, with `WidenPer` (not 0), -1 once candidates crowd: the walk goes
// on at `next` with a wider filter.
template <int Extra, bool Exact, std::size_t WidenPer>
std::int32_t Scan(Walk& w, const Filter& f, const char* block, const char*& next) {
    const __m128i zero = _mm_setzero_si128();
    __m128i anchor;
    std::uint32_t mask = AnchorMask<Extra>(block, f, anchor);
    for (;;) {
        if (mask != 0) {
            // A block with a candidate or the zero: only here are the two told apart.
            const std::uint32_t endMask = TopBits(_mm_cmpeq_epi8(anchor, zero));
            std::uint32_t candidates = mask & ~endMask & BelowFirst(endMask);
            if (Extra < 0) {
                ++w.work;
                candidates &= TopBits(_mm_cmpeq_epi8(LoadUnaligned(block - f.pairBehind), f.pair));
            }
            for (; candidates != 0; candidates &= candidates - 1) {
                const char* p = block - f.distance + LowestBit(candidates);
                if (Exact || Agrees(p, w.pattern, w.length, w.work))
                    return static_cast<std::int32_t>(p - w.source + 1);
                ++w.work;
                if (BudgetSpent(w, block)) return FinishByTwoWay(w, p + 1, ZeroFrom(block));
            }
            if (endMask != 0) return 0;
            if (WidenPer != 0 && CandidatesCrowd(w, block, WidenPer)) {
                next = block + 16;
                return -1;
            }
        }
        // Four blocks per trip, each loaded only once the one before has shown no zero.
        for (;;) {
            if ((mask = AnchorMask<Extra>(block + 16, f, anchor)) != 0) {
                block += 16;
                break;
            }
            if ((mask = AnchorMask<Extra>(block + 32, f, anchor)) != 0) {
                block += 32;
                break;
            }
            if ((mask = AnchorMask<Extra>(block + 48, f, anchor)) != 0) {
                block += 48;
                break;
            }
            if ((mask = AnchorMask<Extra>(block + 64, f, anchor)) != 0) {
                block += 64;
                break;
            }
            block += 64;
        }
    }
}

// Patterns of 2 or more bytes: the starts in block 1, then the anchor walk. `Exact`: the filter
// alone decides (2 bytes; 3 with the middle one as its extra byte).
template <int Extra, bool Exact>
std::int32_t PairSearch(const char* source, const char* pattern, std::size_t m) {
    Walk w{source, pattern, m, 0};
    const std::size_t distance = m - 1;
    const __m128i zero = _mm_setzero_si128();

    // The first anchor block: the aligned one that holds the last byte of a match at 16.
    // Every start below it is taken from block 1, and the aligned blocks before it are tested
    // for the zero first, so the load behind an anchor never starts before the text.
    const char* const firstAnchor = AlignDown(source + 16 + distance);
    const __m128i head = LoadUnaligned(source);
    std::uint32_t zeros = TopBits(_mm_cmpeq_epi8(head, zero));
    const char* end = zeros != 0 ? source + LowestBit(zeros) : nullptr;
    for (const char* block = AlignDown(source) + 16; end == nullptr && block < firstAnchor;
         block += 16) {
        zeros = TopBits(_mm_cmpeq_epi8(LoadAligned(block), zero));
        if (zeros != 0) end = block + LowestBit(zeros);
    }
    // The starts taken from block 1: those whose last byte lies before the first anchor block;
    // or, when the zero lies before that block, every start whose match ends before the zero
    // (at most 15, since the zero lies less than 16 + m - 1 bytes in).
    const std::ptrdiff_t starts =
        end != nullptr ? end - source - static_cast<std::ptrdiff_t>(distance)
                       : firstAnchor - source - static_cast<std::ptrdiff_t>(distance);
    if (starts > 0) {
        std::uint32_t candidates =
            TopBits(_mm_cmpeq_epi8(head, _mm_set1_epi8(pattern[0]))) & ((1u << starts) - 1);
        for (; candidates != 0; candidates &= candidates - 1) {
            const char* p = source + LowestBit(candidates);
            if (p[distance] != pattern[distance]) continue;
            if (Agrees(p, pattern, m, w.work)) return static_cast<std::int32_t>(p - source + 1);
            ++w.work;
            if (BudgetSpent(w, firstAnchor))
                return FinishByTwoWay(w, p + 1, end != nullptr ? end : ZeroFrom(firstAnchor));
        }
    }
    if (end != nullptr) return 0;

    const char* next = nullptr;
    if (Exact) {
        const Filter f = MakeFilter(pattern, distance, 0, 1, 1);
        return Scan<Extra, true, 0>(w, f, firstAnchor, next);
    }
    const Filter pair = MakeFilter(pattern, distance, PairByte(pattern, distance), 0, 0);
    const char* block = firstAnchor;
    std::int32_t result;
    if (RareAlone(pattern[distance])) {
        if ((result = Scan<-1, false, 64>(w, pair, block, next)) >= 0) return result;
        block = next;
    }
    if ((result = Scan<0, false, 32>(w, pair, block, next)) >= 0) return result;
    // Two more bytes, spread over the pattern: a third and two thirds of the way.
    const Filter wide = MakeFilter(pattern, distance, pair.distance - pair.pairBehind, distance / 3,
                                   2 * distance / 3);
    return Scan<2, false, 0>(w, wide, next, next);
}

} // namespace

std::int32_t InstrFL(std::int32_t, const char* source, const char* pattern, std::int32_t) {
    if (pattern[0] == 0) return 0; // an empty pattern, turned away before the walk
    if (pattern[1] == 0) return SingleByte(source, pattern[0]);
    const std::size_t m = PatternLength(pattern);
    if (m == 2) return PairSearch<0, true>(source, pattern, m);
    if (m == 3) return PairSearch<1, true>(source, pattern, m);
    return PairSearch<0, false>(source, pattern, m);
}
