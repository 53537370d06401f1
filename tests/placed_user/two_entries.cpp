// Two entries from one file of one's own, for the placed copies of a user's routines
// (tests/check_user_placement.cmake): each entry's adapter is placed at every offset under the
// entry's name, and the helper both call, kept out of line, is held to the list's code with them.
#include "routines/routines.hpp"

namespace {

// The 1-based position of the first occurrence of `pattern` in `text` from `p` on, or 0.
// Reads: nothing past either zero.
[[gnu::noinline]] std::int32_t MatchFrom(const char* text, const char* p, const char* pattern) {
    for (; *p != '\0'; ++p) {
        std::int32_t k = 0;
        while (pattern[k] != '\0' && p[k] == pattern[k])
            ++k;
        if (pattern[k] == '\0') return static_cast<std::int32_t>(p - text) + 1;
    }
    return 0;
}

std::int32_t CallEveryByte(const SearchCall& call) {
    return MatchFrom(call.text, call.text, call.pattern);
}

// Skips to the pattern's first byte before each try.
std::int32_t CallFirstByte(const SearchCall& call) {
    const char* p = call.text;
    while (*p != '\0' && *p != *call.pattern)
        ++p;
    return MatchFrom(call.text, p, call.pattern);
}

const RoutineRegistration EveryByte{{.name = "PlacedEveryByte",
                                     .search = CallEveryByte,
                                     .model = FirstMatch,
                                     .contract = ReadContract{},
                                     .knownAnswers = FirstMatchAnswers()}};
const RoutineRegistration FirstByte{{.name = "PlacedFirstByte",
                                     .search = CallFirstByte,
                                     .model = FirstMatch,
                                     .contract = ReadContract{},
                                     .knownAnswers = FirstMatchAnswers()}};

} // namespace
