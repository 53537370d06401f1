// A text and a pattern placed for one routine of the list so that the readable bytes of each end
// exactly where the routine's read contract says, with chosen bytes in what it may read past
// each zero and in front of each start. Shared by the fuzzer, the guard-page sweep and the
// certificate; the certificate's tightness check also draws one bound in by a few bytes.
#pragma once

#include "guard/bounded_arena.hpp"
#include "routines/routines.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct PlacedCall {
    const char* text;
    const char* pattern;
};

// One bound of a read contract. `PatternCopy` is the copy's zero, for a routine that needs the
// pattern's copy after the text.
enum class Bound {
    None,
    TextHead,
    TextBlock,
    PastTextZero,
    PatternHead,
    PastPatternZero,
    PatternCopy
};

// A bound drawn in: the reach it gives ends `bytes` sooner (at most the bound's own value).
struct Shrink {
    Bound bound = Bound::None;
    std::int32_t bytes = 0;
};

struct Placement {
    std::size_t textAlignment = 0;    // 0 to 15
    std::size_t patternAlignment = 0; // 0 to 15
    std::size_t gap = 0;              // bytes between the text's zero and the pattern's copy
    Anchor anchor = Anchor::Back;     // which end of each run meets a no-access page
    Shrink shrink;
};

// `behind(count)` gives the bytes to stand behind a zero, `front(count)` those to stand in
// front of a start (its last byte right before it; null: zeros). For a routine that needs the
// pattern's copy after the text, the copy follows the text's zero after `gap` such bytes, in
// the text's arena, and the pattern's arena is not used.
PlacedCall PlaceForContract(const ReadContract& contract, BoundedArena& textArena,
                            BoundedArena& patternArena, std::string_view text,
                            std::string_view pattern, const Placement& placement,
                            const std::function<std::string(std::size_t)>& behind,
                            const std::function<std::string(std::size_t)>& front = nullptr);

// The same, against the back pages and with the contract as it stands.
PlacedCall PlaceForContract(const ReadContract& contract, BoundedArena& textArena,
                            BoundedArena& patternArena, std::string_view text,
                            std::string_view pattern, std::size_t textAlignment,
                            std::size_t patternAlignment, std::size_t gap,
                            const std::function<std::string(std::size_t)>& behind);

// How many bytes past the text's and the pattern's zero a placement lets the routine read.
std::size_t PlacedAfterTextZero(const ReadContract& contract, const Shrink& shrink,
                                const char* text, std::size_t length);
std::size_t PlacedAfterPatternZero(const ReadContract& contract, const Shrink& shrink,
                                   std::size_t length);

// Bytes as hex for a report: all of them up to 96, else the first and last 32; "(empty)".
std::string Hex(std::string_view bytes);
