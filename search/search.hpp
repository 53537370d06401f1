// The search routines over zero-terminated byte texts, with what each may read.
//
// Positions are 1-based unless a routine says otherwise; 0 means no match. Bytes compare as
// exact unsigned values (InstrRef alone can fold case). None of them allocates or prints.
#pragma once

#include <cstdint>

// A result reserved for a routine under test that finds the pattern too short for it.
constexpr std::int32_t PatternTooShort = 0x12345678;

// SSE2 block search: the 1-based position of the first occurrence of `pattern` in `source`, or 0.
// Walks the source 16 bytes at a time; a byte-wise compare with the pattern's first byte marks
// the candidates, and a compare of that result with the block itself marks the end of the text.
// `start` and `mode` are not read: the search always starts at the source's first byte and
// compares exactly. An empty pattern returns 0 before the walk.
// A pattern whose first byte is 0xFF ends the walk at the source's first 0xFF byte as well: the
// result is that byte's position when the pattern occurs there, and 0 otherwise.
// Reads: the pattern's first 5 bytes, however short it is. From the source: the 16 bytes from
// its first byte, everything up to the end of the 16-byte-aligned block that holds its zero,
// and the 3 bytes after the zero. Only the first block (an unaligned source) and a candidate's
// 4-byte word can reach past the zero's aligned block: at most 15 bytes past the zero.
std::int32_t InstrQV(std::int32_t start, const char* source, const char* pattern,
                     std::int32_t mode);

// SSE2 rare-byte search: the 1-based position of the first occurrence of `pattern` in `source`,
// or 0, for every pattern (no 0xFF rule). The pattern's rarest byte (anywhere in it, by a fixed
// table of ranks that tells UTF-8's lead and continuation bytes apart) and a rare byte of
// another value are compared at their own distances, 64 bytes of text per test; a rare byte is
// looked for alone until its hits crowd, and where failed candidates crowd, the bytes at which
// the last two failed join the filter, and more of the pattern's, up to six. Failed
// verifications are charged to a budget of one unit (a candidate, a 64-byte group with a hit,
// or a 16-byte chunk of a compare) per 8 bytes walked plus 64; once it is spent, Two-Way
// searches the rest: O(n + m) time in all, O(1) space, no allocation.
// `start` and `mode` are not read. An empty pattern returns 0 before the walk.
// Reads: from the source, the 16 bytes from its first byte and everything up to the end of
// the 64-byte-aligned block that holds its zero; never a byte before its first. The pattern up
// to 15 bytes past its zero (its length is counted 16 bytes at a time).
std::int32_t InstrFL(std::int32_t start, const char* source, const char* pattern,
                     std::int32_t mode);

// Reference search, one byte at a time: the 1-based position (from the source's first byte)
// of the first match at or after `start`, or 0. A `start` below 1 continues behind the last
// match of a pattern of two or more characters. `mode` 0 compares exactly; 1 sets bit 5 on both
// sides of every compare; any other value only on the first character's compare. A pattern of
// one character is always compared exactly. The source's zero never equals a pattern byte.
// An empty pattern returns 0.
// Reads: nothing past either text's zero, as long as the search starts inside the source or on
// its zero. The caller must keep it there: a start past the zero (given, or a continued search
// behind a match in a longer text) is not tested and reads on past the zero.
std::int32_t InstrRef(std::int32_t start, const char* source, const char* pattern,
                      std::int32_t mode);

// Skip-table search (Sunday's quick search, no end-of-text test): the 0-based offset of the
// first occurrence of the `n` pattern bytes at or after `source`. The scan stops on the
// pattern's own copy at the latest, which must lie after the source in the same array; a match
// there, or at offset 0, gives 0. Rebuilds a static 256-byte table on every call, so calls must
// not overlap. An `n` below 8 or above 254 returns 0 and reads nothing.
// Reads: every byte from `source` through the byte just after the pattern's n-th byte, and no
// further; the source's zero is not special.
std::int32_t BMOrsDB(const char* source, const char* pattern, std::int32_t n);

// Library search with argument checks: the 1-based position of the first match at or after
// `start`, 0 when there is none, -1 when the pattern is not shorter than the source, -2 when
// `start` is below 1 or past the last position where the pattern fits. An empty pattern passes
// the checks (start below 1 gives -2, an empty source -1) and then gives 0.
// Reads: both texts through TextLength, so up to 3 bytes past each zero.
std::int32_t InString(std::int32_t start, const char* source, const char* pattern);
