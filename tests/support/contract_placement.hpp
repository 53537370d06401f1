// A text and a pattern placed for one routine of the list so that the readable bytes of each end
// exactly where the routine's read contract says, with chosen bytes in what it may read past
// each zero. Shared by the fuzzer and the guard-page sweep.
#pragma once

#include "routines/routines.hpp"
#include "tests/support/bounded_arena.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

struct PlacedCall {
    const char* text;
    const char* pattern;
};

// `behind(count)` gives the bytes to stand behind a zero. For a routine that needs the
// pattern's copy after the text, the copy follows the text's zero after `gap` such bytes, in
// the text's arena, and the pattern's arena is not used.
PlacedCall PlaceForContract(const ReadContract& contract, BoundedArena& textArena,
                            BoundedArena& patternArena, std::string_view text,
                            std::string_view pattern, std::size_t textAlignment,
                            std::size_t patternAlignment, std::size_t gap,
                            const std::function<std::string(std::size_t)>& behind);
