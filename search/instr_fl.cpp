// SSE2 rare-byte search over 64-byte groups.
//
// The filter is chosen from the whole pattern: its rarest byte by a fixed table of ranks, and
// a second rare byte of another value, each compared at its own distance from a candidate's
// start. The walk loads the text in aligned 64-byte groups (four 16-byte blocks) at the filter's
// anchor, the filter byte that stands furthest into the pattern; the others are loaded from the
// bytes behind it. Each block folds the zero test into the compare: min(x ^ c, x) is zero where
// x is the wanted byte c or the zero, so the four blocks meet in one min, one compare and one
// branch. A candidate's bytes ahead of the walk are proven free of the zero by aligned 16-byte
// loads (from `clear` on, never past the zero's block) before it is verified, so no read passes
// the zero's aligned 64-byte group, and the loads behind never start before the text. The starts
// below the first group (and below a new stage's first group) are taken 16 at a time by
// unaligned loads inside the text.
//
// The first 4 KiB are walked the cheap way, unless a rank-1 byte leads the pattern: the
// pattern's last byte and the rarest of its first 8 behind it, in the same 64-byte groups. A near
// match (prose's frequent words, short texts, found patterns) is found there without the setup of
// the filters below, which costs more than the walk to it.
//
// The filter widens as the text demands. A rare byte is looked for alone (one compare per
// block) until its hits crowd; then the pair; where failed candidates still crowd (a small
// alphabet, a text that repeats the pattern's bytes), the pair is joined by the byte at which
// the last candidate failed, then by the bytes at which the last two failed, which a periodic
// text cannot keep matching, and more of the pattern's (six bytes in all where it has them). A
// pattern of one byte has a walk of its own, as strchr's. Failed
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

// A function kept out of line, where inlining it costs the caller's loops their registers.
#if defined(_MSC_VER)
#define INSTRFL_OUT_OF_LINE __declspec(noinline)
#else
#define INSTRFL_OUT_OF_LINE [[gnu::noinline]]
#endif

// The pattern's length, 16 bytes at a time from its first byte: reads up to 15 bytes past its
// zero.
inline std::size_t PatternLength(const char* pattern) {
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t n = 0;; n += 16) {
        const std::uint32_t zeros = TopBits(_mm_cmpeq_epi8(LoadUnaligned(pattern + n), zero));
        if (zeros != 0) return n + LowestBit(zeros);
    }
}

// 16 copies of `c`, from a 32-bit register: GCC builds _mm_set1_epi8 from a byte stored on the
// stack and loaded back as a word, which the store cannot forward (about 20 cycles a call).
inline __m128i Splat(char c) {
    const int word = static_cast<int>(static_cast<unsigned char>(c) * 0x01010101u);
    return _mm_shuffle_epi32(_mm_cvtsi32_si128(word), 0);
}

inline const char* AlignDown64(const char* p) {
    return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{63});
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
// text's zero. Compared by bytes up to 3, by overlapping words up to 16 bytes, and by 16-byte
// chunks beyond (the last one ending at the last byte); `work` grows by the chunks compared, for
// the budget.
inline bool Agrees(const char* p, const char* pattern, std::size_t m, std::size_t& work) {
    if (m <= 3)
        return p[0] == pattern[0] && p[m - 1] == pattern[m - 1] && p[m / 2] == pattern[m / 2];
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
    for (std::size_t i = 0;; i += 16) {
        if (i > m - 16) i = m - 16;
        ++work;
        const __m128i t = LoadUnaligned(p + i), q = LoadUnaligned(pattern + i);
        if (TopBits(_mm_cmpeq_epi8(t, q)) != 0xFFFFu) return false;
        if (i == m - 16) return true;
    }
}

// What the walk knows of the text and the pattern, and what it has spent on failed candidates.
struct Walk {
    const char* source;
    const char* pattern;
    std::size_t length;    // of the pattern
    std::size_t work;      // failed candidates, the 16-byte chunks their compares took, and the
                           // groups with a hit while a byte is looked for alone
    const char* clear;     // no zero lies before it: an aligned block, once past the first 16 bytes
    const char* end;       // the text's zero, once a load has met it; else null
    const char* misses[2]; // the last two failed candidates, the latest first
};

// No zero lies in [source, upto): aligned loads from `clear` on until `upto` or the zero.
inline bool Clear(Walk& w, const char* upto) {
    if (w.end != nullptr) return upto <= w.end;
    const __m128i zero = _mm_setzero_si128();
    while (w.clear < upto) {
        const std::uint32_t zeros = TopBits(_mm_cmpeq_epi8(LoadAligned(w.clear), zero));
        if (zeros != 0) {
            w.end = w.clear + LowestBit(zeros);
            return upto <= w.end;
        }
        w.clear += 16;
    }
    return true;
}

// The verification budget: failed candidates may cost one unit per 8 bytes walked, plus a
// start of 64. Past it, Two-Way takes over: so a walk costs O(n + m) however the candidates
// fall.
inline bool BudgetSpent(const Walk& w, const char* walked) {
    return w.work > static_cast<std::size_t>(walked - w.source) / 8 + 64;
}

// The first occurrence at or after `from`, by Two-Way, to the text's zero. A 1-based position,
// or 0.
std::int32_t FinishByTwoWay(Walk& w, const char* from) {
    const char* zero = w.end != nullptr ? w.end : ZeroFrom(w.clear);
    if (zero - from < static_cast<std::ptrdiff_t>(w.length)) return 0;
    const std::ptrdiff_t at =
        TwoWay(reinterpret_cast<Bytes>(from), zero - from, reinterpret_cast<Bytes>(w.pattern),
               static_cast<std::ptrdiff_t>(w.length));
    return at < 0 ? 0 : static_cast<std::int32_t>(from - w.source + at + 1);
}

// A candidate start `p`: its 1-based position when the pattern occurs there; 0 when the match
// would run over the zero (as every later one would); -1 to walk on. Candidates come in order.
inline std::int32_t Try(Walk& w, const char* p) {
    if (!Clear(w, p + w.length)) return 0;
    if (Agrees(p, w.pattern, w.length, w.work)) return static_cast<std::int32_t>(p - w.source + 1);
    ++w.work;
    w.misses[1] = w.misses[0];
    w.misses[0] = p;
    if (BudgetSpent(w, p)) return FinishByTwoWay(w, p + 1);
    return -1;
}

// How often ordinary text (prose, source code, UTF-8) holds a byte, in rough classes from 0
// (hardly ever) to 9 (a space): a fixed judgement, not a measured table, used to pick the
// filter's bytes. In UTF-8 a lead byte (0xC2 to 0xF4) starts every letter of a script and is
// common; a continuation byte (0x80 to 0xBF) tells the letter and is rarer; 0xC0, 0xC1 and
// 0xF5 to 0xFF never occur.
struct ByteRanks {
    unsigned char rank[256];
};

constexpr ByteRanks MakeByteRanks() {
    ByteRanks r{};
    for (int c = 0x80; c < 0xC0; ++c)
        r.rank[c] = 3;
    for (int c = 0xC2; c < 0xF5; ++c)
        r.rank[c] = 7;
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

inline unsigned RankOf(char c) {
    return Ranks.rank[static_cast<unsigned char>(c)];
}

// A rarest byte this rare (J, Q, X, Z and the rarest punctuation) is looked for alone at first.
// Letting rank 3 in (capitals, digits, UTF-8 continuation bytes, and DNA's G) sent the real
// texts through two lone-byte stages that crowd before the pair took over: 1.39x strstr on the
// real texts of 64 KiB and more against 1.09x with rank 1 alone.
constexpr unsigned RareAloneRank = 1;

// The filter: `N` pattern bytes, at[0] the rarest. The anchor, the one of them that stands
// furthest into the pattern, is compared in the aligned block; each other at its distance
// `behind` before it.
template <int N> struct Filter {
    std::size_t anchor; // the anchor's index in the pattern
    std::size_t at[N];  // each byte's index in the pattern
    __m128i wanted[N];
    __m128i anchorWanted;
    std::size_t behind[N > 1 ? N - 1 : 1]; // the others', from the anchor
    __m128i behindWanted[N > 1 ? N - 1 : 1];
};

template <int N> Filter<N> MakeFilter(const char* pattern, const std::size_t (&at)[N]) {
    Filter<N> f;
    int anchorK = 0;
    for (int k = 0; k < N; ++k) {
        f.at[k] = at[k];
        f.wanted[k] = Splat(pattern[at[k]]);
        if (at[k] > at[anchorK]) anchorK = k;
    }
    f.anchor = at[anchorK];
    f.anchorWanted = f.wanted[anchorK];
    for (int k = 0, j = 0; k < N; ++k) {
        if (k == anchorK) continue;
        f.behind[j] = f.anchor - at[k];
        f.behindWanted[j] = f.wanted[k];
        ++j;
    }
    return f;
}

// The mask of the bytes q[0..15] that equal the wanted byte (bits at or past the zero may be
// set: a candidate there fails in Try). Loads only what the text lets it read: before the zero,
// or up to the end of the zero's 64-byte group, or 16 bytes from the text's start.
inline std::uint32_t Equal16(Walk& w, const char* q, __m128i wanted) {
    if (!Clear(w, q + 16)) {
        if (q >= w.end) return 0; // every byte past the zero: no start here can match
        const char* readable = AlignDown64(w.end) + 64;
        if (readable < w.source + 16) readable = w.source + 16;
        if (q + 16 > readable) {
            // The last 16 readable bytes, the mask shifted to start at q.
            const char* last = readable - 16;
            return TopBits(_mm_cmpeq_epi8(LoadUnaligned(last), wanted)) >>
                   static_cast<unsigned>(q - last);
        }
    }
    return TopBits(_mm_cmpeq_epi8(LoadUnaligned(q), wanted));
}

// The starts [from, to), 16 at a time, by the filter's first two bytes.
template <int N> std::int32_t Gap(Walk& w, const Filter<N>& f, const char* from, const char* to) {
    for (const char* s = from; s < to; s += 16) {
        if (w.end != nullptr && s + w.length > w.end) return 0;
        std::uint32_t candidates = Equal16(w, s + f.at[0], f.wanted[0]);
        if (candidates != 0) candidates &= Equal16(w, s + f.at[1], f.wanted[1]);
        if (to - s < 16) candidates &= (1u << (to - s)) - 1;
        for (; candidates != 0; candidates &= candidates - 1) {
            const std::int32_t result = Try(w, s + LowestBit(candidates));
            if (result >= 0) return result;
        }
    }
    return -1;
}

// One block's filter in the min form: zero where the block byte is the text's zero, or where it
// and the bytes behind it agree with the filter's.
template <int N>
INSTRBENCH_STEP __m128i BlockFilter(const char* block, const Filter<N>& f, __m128i& bytes) {
    bytes = LoadAligned(block);
    __m128i differs = _mm_xor_si128(bytes, f.anchorWanted);
    for (int k = 0; k < N - 1; ++k)
        differs = _mm_or_si128(
            differs, _mm_xor_si128(LoadUnaligned(block - f.behind[k]), f.behindWanted[k]));
    return _mm_min_epu8(differs, bytes);
}

// The candidates of one aligned block at `block`, in order. With one filter byte, the pair's
// other byte is asked first, by itself: the block's group is what was charged for them. A
// 1-based position, 0 (the rest would run over the zero), or -1 to walk on.
template <int N>
INSTRBENCH_STEP std::int32_t BlockCandidates(Walk& w, const Filter<N>& f, const Filter<2>& gap,
                                             const char* block, std::uint32_t candidates) {
    for (; candidates != 0; candidates &= candidates - 1) {
        const char* p = block + LowestBit(candidates) - f.anchor;
        if (N == 1) {
            if (!Clear(w, p + gap.at[1] + 1)) return 0;
            if (p[gap.at[1]] != w.pattern[gap.at[1]]) continue;
        }
        const std::int32_t result = Try(w, p);
        if (result >= 0) return result;
    }
    return -1;
}

// After a block or group at [from, to) was loaded: `clear` moves up to its end when it holds
// no zero, else to its start.
inline void Passed(Walk& w, const char* from, const char* to, bool holdsZero) {
    if (w.end != nullptr) return;
    const char* upto = holdsZero ? from : to;
    if (w.clear < upto) w.clear = upto;
}

// The walk with filter `f` from the starts at `covered` on: up to 15 starts by the pair `gap`,
// to the first aligned block at the anchor; a block at a time to the first 64-byte group; then
// a group at a time. A 1-based position or 0; or, with `widenPer` (not 0), -1 once failed
// candidates (or, with one byte, groups with a hit) number more than one per `widenPer` bytes
// walked past a start of 16: the walk goes on at `covered` with a wider filter.
template <int N>
std::int32_t Stage(Walk& w, const Filter<N>& f, const Filter<2>& gap, const char*& covered,
                   std::size_t widenPer) {
    const char* block = AlignDown(covered + f.anchor + 15);
    std::int32_t result = Gap(w, gap, covered, block - f.anchor);
    if (result >= 0) return result;
    // No start from here on fits before a zero that lies before the block.
    if (!Clear(w, block)) return 0;
    const __m128i zero = _mm_setzero_si128();
    const Filter<N> local = f; // in registers, not read through the reference
    __m128i bytes;
    // Single blocks up to the group: a short text ends here, with no group's setup.
    for (; block != AlignDown64(block); block += 16) {
        const std::uint32_t candidates =
            TopBits(_mm_cmpeq_epi8(BlockFilter(block, local, bytes), zero));
        if (candidates == 0) continue;
        const bool holdsZero = TopBits(_mm_cmpeq_epi8(bytes, zero)) != 0;
        Passed(w, block, block + 16, holdsZero);
        if (N == 1) ++w.work;
        if ((result = BlockCandidates(w, local, gap, block, candidates)) >= 0) return result;
        if (holdsZero) return 0;
    }
    const std::size_t workBefore = w.work;
    const char* const first = block;
    for (const char* group = block;; group += 64) {
        // The trip's only work: its blocks' filters met in one min, nothing kept for later.
        __m128i unused;
        const __m128i all = _mm_min_epu8(
            _mm_min_epu8(BlockFilter(group, local, unused), BlockFilter(group + 16, local, unused)),
            _mm_min_epu8(BlockFilter(group + 32, local, unused),
                         BlockFilter(group + 48, local, unused)));
        if (TopBits(_mm_cmpeq_epi8(all, zero)) == 0) continue;
        // A group with a candidate or the zero (a candidate that fails in Try: its match would
        // run over the zero). Its blocks are filtered again, one at a time.
        const __m128i least =
            _mm_min_epu8(_mm_min_epu8(LoadAligned(group), LoadAligned(group + 16)),
                         _mm_min_epu8(LoadAligned(group + 32), LoadAligned(group + 48)));
        const bool holdsZero = TopBits(_mm_cmpeq_epi8(least, zero)) != 0;
        Passed(w, group, group + 64, holdsZero);
        if (N == 1) ++w.work;
        for (int b = 0; b < 4; ++b) {
            const std::uint32_t candidates =
                TopBits(_mm_cmpeq_epi8(BlockFilter(group + 16 * b, local, bytes), zero));
            if ((result = BlockCandidates(w, local, gap, group + 16 * b, candidates)) >= 0)
                return result;
        }
        if (holdsZero) return 0; // the group holds the zero: no read goes past it
        if (widenPer != 0 &&
            w.work - workBefore > static_cast<std::size_t>(group - first) / widenPer + 16) {
            covered = group + 64 - f.anchor;
            return -1;
        }
    }
}

// The index of the first byte at which the failed candidate `p` differs from the pattern.
inline std::size_t FirstDifference(const char* p, const char* pattern) {
    std::size_t i = 0;
    while (p[i] == pattern[i])
        ++i;
    return i;
}

// Puts `i` in at[0..n) unless it is there already.
inline void AddOnce(std::size_t* at, int& n, std::size_t i) {
    for (int k = 0; k < n; ++k)
        if (at[k] == i) return;
    at[n++] = i;
}

// ---- the gram walk, for long patterns ----

// A pattern of `Step` + 7 bytes or more holds, 0 to Step - 1 bytes past each start, the 8 bytes
// that stand at the next multiple of Step in the text (at most Step - 1 bytes past the start, and
// Step - 1 + 8 <= length). So a walk that asks of each such place whether its 8 bytes are the
// pattern's 8 bytes at offset 0 to Step - 1 meets every occurrence, at the first place past its
// start. A gram a block (Step 16) serves patterns of 24 bytes and more (23 would do; 24 was kept),
// two a block (Step 8) those of 15 to 23.
constexpr std::size_t GramPatternLength = 24;
constexpr std::size_t HalfGramPatternLength = 15;

// The hash of the 8 bytes at `p` that indexes the gram table: 12 bits.
constexpr unsigned GramBits = 12;
inline unsigned GramHash(const char* p) {
#if defined(__x86_64__) || defined(_M_X64)
    std::uint64_t g;
    std::memcpy(&g, p, 8);
    return static_cast<unsigned>((g * 0x9E3779B97F4A7C15u) >> (64 - GramBits));
#else
    // One 32-bit multiply of the two halves folded: a 64-bit one is three of them in the 32-bit
    // build. The high half turned by a nibble, so that text of a small alphabet, whose bytes
    // differ in their low nibbles (hex digits, DNA), keeps them apart in the fold.
    std::uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + 4, 4);
    return ((lo ^ ((hi << 4) | (hi >> 28))) * 0x9E3779B1u) >> (32 - GramBits);
#endif
}

// The walk on the grams: for each place `Step` apart from the aligned block at or after `covered`
// (and, at Step 8, the place 8 bytes before that block), its 8 bytes hashed into a table of the
// pattern's `Step` grams (offsets 0 to Step - 1); only a place whose hash is there is compared with
// the grams, from offset Step - 1 down (so its starts come in order), and each start whose gram
// agrees is tried. A text with no repeats of 8 bytes (hex digests, DNA) lets one place in about
// 4096 / Step through on the table alone; the trip is 64 / Step scalar hashes and the zero looked
// for in the group's four blocks at once, where the three-byte filter takes 29 vector operations.
// At Step 8 the trip is 7.5 to 7.9 ticks a group in hex digits on Zen 5, against the three-byte
// trip's 8.0 to 8.4 (on a core whose sibling is busy, its multiplies and loads lose that lead). A
// 1-based position or 0; or -1 once more than one place in `widenPer` bytes had a hash in the
// table, past a start of 16 (a periodic text, which repeats the pattern's grams), with the starts
// before `covered` taken.
template <std::size_t Step>
std::int32_t Grams(Walk& w, const char*& covered, std::size_t widenPer) {
    static_assert(Step == 8 || Step == 16);
    const char* const pattern = w.pattern;
    std::uint64_t grams[Step];
    unsigned char table[1u << GramBits] = {};
    for (std::size_t o = 0; o < Step; ++o) {
        std::memcpy(&grams[o], pattern + o, 8);
        table[GramHash(pattern + o)] = 1;
    }
    // The starts whose gram at offset o is the 8 bytes at `at`, from Step - 1 bytes before it on,
    // none before `covered`.
    const auto starts = [&](const char* at) -> std::int32_t {
        std::uint64_t g;
        std::memcpy(&g, at, 8);
        for (std::size_t o = Step; o-- > 0;) {
            if (grams[o] != g) continue;
            const char* p = at - o;
            if (p < covered) continue;
            const std::int32_t result = Try(w, p);
            if (result >= 0) return result;
        }
        return -1;
    };
    const __m128i zero = _mm_setzero_si128();
    const char* block = AlignDown(covered + 15);
    std::size_t hits = 0;
    if (Step == 8 && block - 8 >= covered) {
        // The starts up to 8 bytes before the block have their place there, in the aligned block
        // before it and past `covered`. None fits before a zero that lies before that place: each
        // lies less than 8 bytes before it, and a match of 15 bytes or more runs past its start.
        if (!Clear(w, block - 8)) return 0;
        if (table[GramHash(block - 8)] != 0) {
            ++hits;
            const std::int32_t result = starts(block - 8);
            if (result >= 0) return result;
        }
    }
    // No later start fits before a zero that lies before the block: each lies less than 16 bytes
    // before it (less than 8 at Step 8), and a match of Step + 7 bytes or more runs past its start.
    if (!Clear(w, block)) return 0;
    // Single blocks up to the group.
    for (; block != AlignDown64(block); block += 16) {
        const bool holdsZero = TopBits(_mm_cmpeq_epi8(LoadAligned(block), zero)) != 0;
        for (std::size_t o = 0; o < 16; o += Step) {
            if (table[GramHash(block + o)] == 0) continue;
            ++hits;
            Passed(w, block, block + 16, holdsZero);
            const std::int32_t result = starts(block + o);
            if (result >= 0) return result;
        }
        if (holdsZero) return 0;
        Passed(w, block, block + 16, false);
    }
    const char* const first = block;
    for (const char* group = block;; group += 64) {
        const __m128i least =
            _mm_min_epu8(_mm_min_epu8(LoadAligned(group), LoadAligned(group + 16)),
                         _mm_min_epu8(LoadAligned(group + 32), LoadAligned(group + 48)));
        unsigned in = 0;
        for (std::size_t o = 0; o < 64; o += Step)
            in |= table[GramHash(group + o)];
        const bool holdsZero = TopBits(_mm_cmpeq_epi8(least, zero)) != 0;
        if ((in | static_cast<unsigned>(holdsZero)) == 0) continue;
        Passed(w, group, group + 64, holdsZero);
        for (std::size_t o = 0; o < 64; o += Step) {
            if (table[GramHash(group + o)] == 0) continue;
            ++hits;
            const std::int32_t result = starts(group + o);
            if (result >= 0) return result;
        }
        if (holdsZero) return 0; // the group holds the zero: no read goes past it
        if (widenPer != 0 && hits > static_cast<std::size_t>(group - first) / widenPer + 16) {
            covered = group + 64 - Step + 1; // every start up to the last place's
            return -1;
        }
    }
}

// A pattern of 16 bytes or more holds, 0 to 12 bytes past each start, one of the places 0, 13, 26,
// 39 and 52 bytes into an aligned 64-byte group (the next group's 0 lies 12 past 52), with that
// place's 4 bytes inside the pattern (12 + 4 <= 16). So a walk that asks of those five places
// whether their 4 bytes are the pattern's at offset 0 to 12 meets every occurrence: five 32-bit
// hashes a group where the 8-byte grams two a block take eight 64-bit ones.
constexpr std::size_t WordGramPatternLength = 16;
constexpr std::size_t WordGramOffsets = 13;
constexpr std::size_t WordPlaces[5] = {0, 13, 26, 39, 52};

// In an alphabet of 8 bytes or more, 4 bytes take 4096 values or more, as many as the table has
// hashes; in DNA's four letters they take 256, and one place in 20 would hold one of the pattern's
// 13 grams. A pattern with fewer distinct bytes among its first 16 keeps the 8-byte grams.
constexpr int WordGramAlphabet = 8;

// The hash of the 4 bytes at `p` that indexes the gram table: 12 bits.
inline unsigned WordHash(const char* p) {
    std::uint32_t g;
    std::memcpy(&g, p, 4);
    return (g * 0x9E3779B1u) >> (32 - GramBits);
}

// The pattern's first 16 bytes hold `enough` distinct values or more.
inline bool ManyBytes(const char* pattern, int enough) {
    bool seen[256] = {};
    int distinct = 0;
    for (std::size_t i = 0; i < WordGramPatternLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(pattern[i]);
        distinct += seen[c] ? 0 : 1;
        seen[c] = true;
    }
    return distinct >= enough;
}

// The walk on 4-byte grams at the five places of each group: the starts before the first group's
// reach (its place 0 serves those from 11 bytes before it on) by the pair `gap`, 16 at a time;
// then a group at a time, its zero looked for in its four blocks at once beside the five hashes.
// A place whose hash is in the table is compared with the grams from offset 12 down, so its starts
// come in order. A 1-based position or 0; or -1 once more than one place in `widenPer` bytes had a
// hash in the table, past a start of 16, with the starts before `covered` taken.
std::int32_t WordGrams(Walk& w, const Filter<2>& gap, const char*& covered, std::size_t widenPer) {
    const char* const pattern = w.pattern;
    std::uint32_t grams[WordGramOffsets];
    unsigned char table[1u << GramBits] = {};
    for (std::size_t o = 0; o < WordGramOffsets; ++o) {
        std::memcpy(&grams[o], pattern + o, 4);
        table[WordHash(pattern + o)] = 1;
    }
    // The starts before the 11 bytes ahead of the first group are the pair's; a group's place 0
    // takes offsets 0 to 11 alone, since the start 12 bytes before it is the place before's (52
    // in the group before), or the pair's.
    const char* const first = AlignDown64(covered + (WordGramOffsets - 1) + 63);
    if (const std::int32_t result = Gap(w, gap, covered, first - (WordGramOffsets - 2));
        result >= 0)
        return result;
    // No later start fits before a zero that lies before the group: each lies at most 12 bytes
    // before it, and a match of 16 bytes or more runs past its start.
    if (!Clear(w, first)) return 0;
    const __m128i zero = _mm_setzero_si128();
    std::size_t hits = 0;
    for (const char* group = first;; group += 64) {
        const __m128i least =
            _mm_min_epu8(_mm_min_epu8(LoadAligned(group), LoadAligned(group + 16)),
                         _mm_min_epu8(LoadAligned(group + 32), LoadAligned(group + 48)));
        unsigned in = 0;
        for (std::size_t place : WordPlaces)
            in |= table[WordHash(group + place)];
        const bool holdsZero = TopBits(_mm_cmpeq_epi8(least, zero)) != 0;
        if ((in | static_cast<unsigned>(holdsZero)) == 0) continue;
        Passed(w, group, group + 64, holdsZero);
        for (std::size_t place : WordPlaces) {
            const char* const at = group + place;
            if (table[WordHash(at)] == 0) continue;
            ++hits;
            std::uint32_t g;
            std::memcpy(&g, at, 4);
            for (std::size_t o = place == 0 ? WordGramOffsets - 1 : WordGramOffsets; o-- > 0;) {
                if (grams[o] != g) continue;
                const std::int32_t result = Try(w, at - o);
                if (result >= 0) return result;
            }
        }
        if (holdsZero) return 0; // the group holds the zero: no read goes past it
        if (widenPer != 0 && hits > static_cast<std::size_t>(group - first) / widenPer + 16) {
            covered = group + WordPlaces[4] + 1; // every start up to the last place's
            return -1;
        }
    }
}

// The gram walk for the pattern's length: a gram a block from 24 bytes on; from 16, 4-byte grams
// five a group where the pattern's bytes are many, else, and from 15, two 8-byte grams a block; -1
// at once for a shorter one. It asks the length itself: a test in its caller cost the 32-bit first
// walk three instructions a trip in GCC (49 to 52), its registers allocated otherwise.
INSTRFL_OUT_OF_LINE std::int32_t GramWalk(Walk& w, const Filter<2>& pair, const char*& covered,
                                          std::size_t widenPer) {
    if (w.length >= GramPatternLength) return Grams<16>(w, covered, widenPer);
    if (w.length >= WordGramPatternLength && ManyBytes(w.pattern, WordGramAlphabet)) {
        // A text that repeats 4-byte strings (prose's words) crowds them: its 8-byte grams go on.
        if (const std::int32_t result = WordGrams(w, pair, covered, widenPer); result >= 0)
            return result;
    }
    if (w.length >= HalfGramPatternLength) return Grams<8>(w, covered, widenPer);
    return -1;
}

// The walk on six filter bytes, out of line: inlined, its group loop took registers from the
// first walk's in the 32-bit build.
INSTRFL_OUT_OF_LINE std::int32_t SixBytes(Walk& w, const std::size_t (&at)[6],
                                          const Filter<2>& pair, const char*& covered) {
    return Stage(w, MakeFilter(w.pattern, at), pair, covered, 0);
}

// A crowd of candidates of a pair is taken on, in a pattern of 15 bytes or more, by its grams
// (GramWalk: the hex rows took 0.64 to 0.78 of the time of three bytes, DNA's of 32 and 64 bytes
// 0.42 to 0.45 of six, DNA's of 16 0.39 to 0.61); where those crowd too, or in a shorter pattern,
// by the pair and the byte at which the last failed candidate differs from the pattern (a periodic
// text, or one that repeats the pattern's bytes, fails the same way again); when those crowd too,
// by more bytes: the pair, the bytes at which the last two failed candidates differ, then the
// pattern's last and middle bytes and bytes spread over it. Six where the pattern has them: in a
// small alphabet (DNA's four letters) four bytes pass one start in 256, whose failures cost more
// than the two more compares that pass one in 4096 (the DNA rows took 0.3 to 0.6 of the time of
// four bytes). Else four. Out of line in the 64-bit build: inlined in InstrFL, its three- and
// four-byte trips spill (63 and 84 instructions in GCC, against 53 and 74). Inlined in the 32-bit
// build, whose first walk kept fewer registers with it out of line.
#if defined(__x86_64__) || defined(_M_X64)
#define INSTRFL_WIDENED INSTRFL_OUT_OF_LINE
#else
#define INSTRFL_WIDENED
#endif
INSTRFL_WIDENED std::int32_t Widened(Walk& w, const Filter<2>& pair, const char*& covered) {
    if (const std::int32_t result = GramWalk(w, pair, covered, 256); result >= 0) return result;
    if (w.length > 2 && w.misses[0] != nullptr) {
        const std::size_t three[3] = {pair.at[0], pair.at[1],
                                      FirstDifference(w.misses[0], w.pattern)};
        const std::int32_t result = Stage(w, MakeFilter(w.pattern, three), pair, covered, 256);
        if (result >= 0) return result;
    }
    const std::size_t m = w.length;
    std::size_t at[6];
    int n = 0;
    AddOnce(at, n, pair.at[0]);
    AddOnce(at, n, pair.at[1]);
    for (int k = 0; k < 2; ++k)
        if (w.misses[k] != nullptr) AddOnce(at, n, FirstDifference(w.misses[k], w.pattern));
    AddOnce(at, n, m - 1);
    if (m >= 6) {
        if (n < 6) AddOnce(at, n, m / 2);
        for (std::size_t k = 0; n < 6 && k < 5; ++k)
            AddOnce(at, n, k * (m - 1) / 5);
        for (std::size_t i = 0; n < 6; ++i)
            AddOnce(at, n, i);
        return SixBytes(w, at, pair, covered);
    }
    // Four of a shorter pattern's bytes (the same one twice where it has fewer).
    if (n < 4) AddOnce(at, n, m / 2);
    for (std::size_t i = 0; n < 4 && i < m; ++i)
        AddOnce(at, n, i);
    while (n < 4)
        at[n++] = at[0];
    const std::size_t four[4] = {at[0], at[1], at[2], at[3]};
    return Stage(w, MakeFilter(w.pattern, four), pair, covered, 0);
}

// Three quarters or more of a pattern of 8 bytes or more are the byte `c`.
inline bool MostlyOneByte(const char* pattern, std::size_t m, char c) {
    if (m < 8) return false;
    std::size_t same = 0;
    for (std::size_t i = 0; i < m; ++i)
        same += pattern[i] == c ? 1 : 0;
    return same * 4 >= m * 3;
}

// The bytes the first walk covers before the staged filters take over: a match this near is
// found without their setup, which costs more than the walk to it. A text of 4 KiB and less
// (Mainstr, short texts) is walked whole this way; from 1 KiB to 4 KiB the program's own
// workload went from 1.2x InstrQV's time to 0.9x, and the longer texts, which the staged
// filters take from there, changed by less than their spread.
constexpr std::size_t FirstWalkBytes = 4096;

// The first walk: the pattern's last byte in each aligned 16-byte block, with the rarest of its
// first 8 bytes (the first of equals, of another value than the last where it can) as far
// behind it as in the pattern; the first 16 starts, whose load behind would start before the
// text, by their first and last bytes in the text's first 16. The blocks up to the first 64-byte
// group are loaded in order, each tested for the zero before the next; then a group at a time,
// the zero folded into the filter, so no read passes the zero's aligned 64-byte group. A 1-based
// position or 0; or -1 with the starts before `covered` taken and no zero before `w.clear`.
std::int32_t FirstWalk(Walk& w, const char*& covered) {
    const char* const source = w.source;
    const char* const pattern = w.pattern;
    const std::size_t distance = w.length - 1;
    const __m128i zero = _mm_setzero_si128();
    // The pair byte: of another value than the last where the first 8 have one (a run of the
    // last byte would pass every start).
    std::size_t pairAt = 0;
    unsigned pairRank = ~0u;
    const std::size_t scan = distance < 8 ? distance : 8;
    for (std::size_t i = 0; i < scan; ++i) {
        const unsigned rank = RankOf(pattern[i]) + (pattern[i] == pattern[distance] ? 16 : 0);
        if (rank < pairRank) {
            pairAt = i;
            pairRank = rank;
        }
    }
    // A byte rare enough to be looked for alone: the staged filters find it faster from the
    // start.
    if (pairRank <= RareAloneRank) return -1;
    // The first anchor block holds the last byte of a match at 16; the blocks before it are
    // tested for the zero first, so the load behind an anchor never starts before the text.
    const char* const firstAnchor = AlignDown(source + 16 + distance);
    for (; w.end == nullptr && w.clear < firstAnchor; w.clear += 16) {
        const std::uint32_t zeros = TopBits(_mm_cmpeq_epi8(LoadAligned(w.clear), zero));
        if (zeros != 0) w.end = w.clear + LowestBit(zeros);
    }
    // At most 16 starts: those whose last byte lies before the first anchor block, or before
    // the zero when it lies there.
    const std::ptrdiff_t starts =
        (w.end != nullptr ? w.end : firstAnchor) - source - static_cast<std::ptrdiff_t>(distance);
    if (starts > 0) {
        std::uint32_t candidates =
            TopBits(_mm_cmpeq_epi8(LoadUnaligned(source), Splat(pattern[0]))) &
            ((1u << starts) - 1);
        // Their last bytes at once where no zero lies before the first anchor block: the 16
        // bytes from source + distance end inside it, and the walk reads it next. A loop over
        // the first byte's hits alone took a mispredicted exit on most calls.
        if (w.end == nullptr)
            candidates &=
                TopBits(_mm_cmpeq_epi8(LoadUnaligned(source + distance), Splat(pattern[distance])));
        for (; candidates != 0; candidates &= candidates - 1) {
            const char* p = source + LowestBit(candidates);
            if (p[distance] != pattern[distance]) continue;
            if (Agrees(p, pattern, w.length, w.work))
                return static_cast<std::int32_t>(p - source + 1);
            ++w.work;
        }
    }
    if (w.end != nullptr) return 0;

    const std::size_t pairBehind = distance - pairAt;
    const __m128i last = Splat(pattern[distance]), pair = Splat(pattern[pairAt]);
    const char* const limit = firstAnchor + FirstWalkBytes;
    // One block: its candidates (the last byte here, the pair byte behind) and its zero, in
    // order. 1 for a block with neither, else what the first walk returns (-1 to hand over).
    const auto block16 = [&](const char* block) -> std::int32_t {
        const __m128i bytes = LoadAligned(block);
        const __m128i agree = _mm_and_si128(
            _mm_cmpeq_epi8(bytes, last), _mm_cmpeq_epi8(LoadUnaligned(block - pairBehind), pair));
        const std::uint32_t mask = TopBits(_mm_or_si128(agree, _mm_cmpeq_epi8(bytes, zero)));
        if (mask == 0) return 1;
        const std::uint32_t endMask = TopBits(_mm_cmpeq_epi8(bytes, zero));
        w.clear = block;
        for (std::uint32_t candidates = mask & ~endMask & BelowFirst(endMask); candidates != 0;
             candidates &= candidates - 1) {
            const char* p = block - distance + LowestBit(candidates);
            if (Agrees(p, pattern, w.length, w.work))
                return static_cast<std::int32_t>(p - source + 1);
            ++w.work;
            if (BudgetSpent(w, block)) return FinishByTwoWay(w, p + 1);
        }
        if (endMask != 0) return 0;
        // Failures past one per 32 bytes walked (a small alphabet, such as DNA's): the staged
        // filters take over from the next block.
        if (w.work > static_cast<std::size_t>(block - source) / 32 + 32) {
            w.clear = block + 16;
            covered = block + 16 - distance;
            return -1;
        }
        return 1;
    };
    // A block's filter in the min form: zero where its byte is the last byte with the pair
    // byte behind it, or the text's zero.
    const auto filter = [&](const char* b) {
        const __m128i bytes = LoadAligned(b);
        const __m128i differs = _mm_or_si128(_mm_xor_si128(bytes, last),
                                             _mm_xor_si128(LoadUnaligned(b - pairBehind), pair));
        return _mm_min_epu8(differs, bytes);
    };
#if defined(__x86_64__) || defined(_M_X64)
    // The blocks up to the first 64-byte group (none to three), filtered at once: three loads,
    // the first anchor block standing in for those that are not there (no zero lies before it,
    // so it lies in the zero's group or before it). Only blocks that hold a hit or the zero are
    // taken one at a time. A branch a block, and the loop's varying count, cost the short calls
    // (found patterns, prose's frequent words) more than the loads. The 32-bit build keeps the
    // loop: there the step changed the group loop's registers (49 to 52 instructions a trip in
    // GCC).
    const char* block = AlignDown64(firstAnchor + 63);
    const std::size_t before = static_cast<std::size_t>(block - firstAnchor); // 0 to 48
    const std::size_t third = before > 16 ? before - 16 : 0;
    const __m128i near =
        _mm_min_epu8(_mm_min_epu8(filter(firstAnchor), filter(firstAnchor + (before >> 1 & 16))),
                     filter(firstAnchor + third));
    if (TopBits(_mm_cmpeq_epi8(near, zero)) != 0) {
        for (block = firstAnchor; block != AlignDown64(block); block += 16) {
            const std::int32_t result = block16(block);
            if (result != 1) return result;
        }
    }
#else
    // Single blocks up to the first 64-byte group.
    const char* block = firstAnchor;
    for (; block != AlignDown64(block); block += 16) {
        const std::int32_t result = block16(block);
        if (result != 1) return result;
    }
#endif
    // Then a group at a time: the four blocks' filters met in one min and one branch; a group with
    // a hit is taken again a block at a time. No load passes the zero's group.
    for (; block < limit; block += 64) {
#if defined(__x86_64__) || defined(_M_X64)
        __m128i all = filter(block);
        all = _mm_min_epu8(all, filter(block + 16));
        all = _mm_min_epu8(all, filter(block + 32));
        all = _mm_min_epu8(all, filter(block + 48));
#else
        // Each block read a second time for its min, through a pointer the compiler cannot see
        // is the same. With one read, MinGW's GCC stored the blocks to the stack to take them as
        // the min's operand from there, five stores a trip with the loads behind (the Windows
        // build's texts of 4 KiB took 0.86-0.93 of the time without them, Mainstr 0.97; the
        // 32-bit Linux build's Mainstr 1.03).
        const char* again = block;
#if defined(__GNUC__)
        __asm__("" : "+r"(again));
#endif
        const auto differs = [&](const char* b) {
            return _mm_or_si128(_mm_xor_si128(LoadAligned(b), last),
                                _mm_xor_si128(LoadUnaligned(b - pairBehind), pair));
        };
        __m128i all = _mm_min_epu8(differs(block), LoadAligned(again));
        all = _mm_min_epu8(all, _mm_min_epu8(differs(block + 16), LoadAligned(again + 16)));
        all = _mm_min_epu8(all, _mm_min_epu8(differs(block + 32), LoadAligned(again + 32)));
        all = _mm_min_epu8(all, _mm_min_epu8(differs(block + 48), LoadAligned(again + 48)));
#endif
        if (TopBits(_mm_cmpeq_epi8(all, zero)) == 0) continue;
        // The group's hits in order: a hit on a zero byte is the text's end (the first zero
        // comes before any hit past it). 1 to go on.
        const auto hitsIn = [&](const char* at) -> std::int32_t {
#if defined(__x86_64__) || defined(_M_X64)
            // The trip's filter of the block, which the compiler keeps in a register.
            std::uint32_t hits = TopBits(_mm_cmpeq_epi8(filter(at), zero));
#else
            // The block compared again: the trip's four filters, kept, would not fit in eight
            // registers beside the loop's and would be spilled on every trip (a third slower).
            // Loaded afresh, through a pointer the compiler cannot see is the trip's: GCC would
            // keep the trip's loads behind on the stack for this path, four stores a trip.
            const char* again = at;
#if defined(__GNUC__)
            __asm__("" : "+r"(again));
#endif
            const __m128i bytes = LoadAligned(again);
            const __m128i agree =
                _mm_and_si128(_mm_cmpeq_epi8(bytes, last),
                              _mm_cmpeq_epi8(LoadUnaligned(again - pairBehind), pair));
            std::uint32_t hits = TopBits(_mm_or_si128(agree, _mm_cmpeq_epi8(bytes, zero)));
#endif
            for (; hits != 0; hits &= hits - 1) {
                const std::uint32_t i = LowestBit(hits);
                if (at[i] == 0) {
                    w.end = at + i;
                    return 0;
                }
                const char* p = at + i - distance;
                if (Agrees(p, pattern, w.length, w.work))
                    return static_cast<std::int32_t>(p - source + 1);
                ++w.work;
                if (BudgetSpent(w, at)) {
                    w.clear = at;
                    return FinishByTwoWay(w, p + 1);
                }
            }
            return 1;
        };
        std::int32_t result;
        if ((result = hitsIn(block)) != 1 || (result = hitsIn(block + 16)) != 1 ||
            (result = hitsIn(block + 32)) != 1 || (result = hitsIn(block + 48)) != 1)
            return result;
        // Failures past one per 32 bytes walked (a small alphabet, such as DNA's): the staged
        // filters take over from the next group.
        if (w.work > static_cast<std::size_t>(block - source) / 32 + 32) {
            block += 64;
            break;
        }
    }
    w.clear = block;
    covered = block - distance;
    return -1;
}

// A pattern of one byte: its first place in the text, as strchr finds it. The first 16 bytes
// unaligned, then aligned blocks to the first 64-byte group, then groups in the min form, each
// loaded only once the ones before hold no zero. A 1-based position, or 0. Out of line: inlined,
// it took registers from the first walk's groups in the 32-bit build.
INSTRFL_OUT_OF_LINE std::int32_t OneByte(const char* source, char c) {
    const __m128i zero = _mm_setzero_si128(), wanted = Splat(c);
    // The first hit among `hits` at `at`: the byte, or the text's zero before it.
    const auto first = [source](const char* at, std::uint32_t hits) {
        const char* p = at + LowestBit(hits);
        return *p == 0 ? 0 : static_cast<std::int32_t>(p - source + 1);
    };
    const auto hitsIn = [&](__m128i bytes) {
        return TopBits(_mm_cmpeq_epi8(_mm_min_epu8(_mm_xor_si128(bytes, wanted), bytes), zero));
    };
    std::uint32_t hits = hitsIn(LoadUnaligned(source));
    if (hits != 0) return first(source, hits);
    const char* block = AlignDown(source) + 16;
    for (; block != AlignDown64(block); block += 16)
        if ((hits = hitsIn(LoadAligned(block))) != 0) return first(block, hits);
    for (;; block += 64) {
        const __m128i a = LoadAligned(block), b = LoadAligned(block + 16),
                      d = LoadAligned(block + 32), e = LoadAligned(block + 48);
        const __m128i all = _mm_min_epu8(_mm_min_epu8(_mm_min_epu8(_mm_xor_si128(a, wanted), a),
                                                      _mm_min_epu8(_mm_xor_si128(b, wanted), b)),
                                         _mm_min_epu8(_mm_min_epu8(_mm_xor_si128(d, wanted), d),
                                                      _mm_min_epu8(_mm_xor_si128(e, wanted), e)));
        if (TopBits(_mm_cmpeq_epi8(all, zero)) == 0) continue;
        for (const char* at = block;; at += 16)
            if ((hits = hitsIn(LoadAligned(at))) != 0) return first(at, hits);
    }
}

} // namespace

std::int32_t InstrFL(std::int32_t, const char* source, const char* pattern, std::int32_t) {
    if (pattern[0] == 0) return 0; // an empty pattern, turned away before the walk
    if (pattern[1] == 0) return OneByte(source, pattern[0]);
    const std::size_t m = PatternLength(pattern);
    Walk w{source, pattern, m, 0, nullptr, nullptr, {nullptr, nullptr}};
    // The first 16 bytes, unaligned: the zero among them, or the first aligned block to clear.
    const std::uint32_t zeros = TopBits(_mm_cmpeq_epi8(LoadUnaligned(source), _mm_setzero_si128()));
    if (zeros != 0) {
        w.end = source + LowestBit(zeros);
        if (static_cast<std::size_t>(w.end - source) < m) return 0;
    }
    w.clear = AlignDown(source) + 16;
    const char* covered = source;
    std::int32_t result = FirstWalk(w, covered);
    if (result >= 0) return result;

    // The rarest byte (the first of equals), and the rarest of another value (the last of
    // equals, so that the pair spans more of the pattern: "that" pairs its h with its last t,
    // not with the first, which every "the" matches too), in one pass with the ranks at hand.
    std::size_t rarest = 0, second = m - 1;
    unsigned rarestRank = RankOf(pattern[0]), secondRank = ~0u;
    for (std::size_t i = 1; i < m; ++i) {
        const unsigned rank = RankOf(pattern[i]);
        if (rank < rarestRank) {
            // Rarer, so another value than the rarest so far, which becomes the second.
            second = rarest;
            secondRank = rarestRank;
            rarest = i;
            rarestRank = rank;
        } else if (rank <= secondRank && pattern[i] != pattern[rarest]) {
            second = i;
            secondRank = rank;
        }
    }
    if (rarest == second) second = 0; // every byte the same: any other one

    const std::size_t two[2] = {rarest, m == 1 ? 0 : second};
    const Filter<2> pair = MakeFilter(pattern, two);
    if (m == 1) {
        const std::size_t alone[1] = {0};
        return Stage(w, MakeFilter(pattern, alone), pair, covered, 0);
    }
    // Looked for alone while its hits are rare: the rarest byte, if it ranks rare, then the
    // second (a text full of the one may hold none of the other: a run of one byte).
    if (rarestRank <= RareAloneRank) {
        const std::size_t alone[1] = {rarest};
        if ((result = Stage(w, MakeFilter(pattern, alone), pair, covered, 256)) >= 0) return result;
        const std::size_t other[1] = {second};
        if ((result = Stage(w, MakeFilter(pattern, other), pair, covered, 256)) >= 0) return result;
    } else if (pattern[second] != pattern[rarest]) {
        // A run with an odd byte in it is most likely looked for in a run of its byte: the odd
        // byte alone, whatever its rank (filter_run: 0.63 of the pair's time).
        const std::size_t odd = MostlyOneByte(pattern, m, pattern[rarest])   ? second
                                : MostlyOneByte(pattern, m, pattern[second]) ? rarest
                                                                             : m;
        if (odd != m) {
            const std::size_t alone[1] = {odd};
            if ((result = Stage(w, MakeFilter(pattern, alone), pair, covered, 256)) >= 0)
                return result;
        }
    }
    // A pattern of 15 to 23 bytes hands over at half the failures, to its grams two a block:
    // hex digits' pair, which passes about one start in 256, failed just under one a 256 bytes
    // and never handed over (filter_hexshort: 0.75-0.82 of the time). A longer one keeps 256:
    // handed over at 512, the prose and UTF-8 patterns of 32 and 64 bytes, whose grams the text
    // repeats, took 1.04-1.28 of the time.
    const std::size_t pairWidenPer = m <= 2                                                  ? 0
                                     : (m >= HalfGramPatternLength && m < GramPatternLength) ? 512
                                                                                             : 256;
    if ((result = Stage(w, pair, pair, covered, pairWidenPer)) >= 0) return result;
    return Widened(w, pair, covered);
}
