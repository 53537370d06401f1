// MySearch: a routine of your own in the routine list, from this one file. Build it in with
//   cmake --preset default -DINSTRBENCH_USER_ROUTINES=examples/my_search.cpp
// and that build benchmarks, certifies and sweeps it at its read bound like every routine of
// the list. Each build folder keeps its own setting: the fuzz build takes the file with
// cmake --preset fuzz -DINSTRBENCH_USER_ROUTINES=..., or every build from routines/user/.
#include "routines/routines.hpp"

#include <cstring>

namespace {

// The 1-based position of the first occurrence of `pattern` in `text`, or 0.
// Reads: nothing past either zero.
std::int32_t MySearch(const char* text, const char* pattern) {
    const char* found = std::strstr(text, pattern);
    return found == nullptr ? 0 : static_cast<std::int32_t>(found - text) + 1;
}

std::int32_t CallMySearch(const SearchCall& call) {
    return MySearch(call.text, call.pattern);
}

const RoutineRegistration Registration{{
    .name = "MySearch",
    .search = CallMySearch,
    .model = FirstMatch,        // the usual rule: first occurrence, 1-based, or 0
    .contract = ReadContract{}, // nothing past either zero
    .knownAnswers = FirstMatchAnswers(),
}};

} // namespace
