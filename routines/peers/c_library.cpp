// The C library's searches, peers in the routine list: strstr everywhere, and glibc's memmem,
// told the text's length by a strlen in the call.
#include "routines/routines.hpp"

#include <cstring>

namespace {

std::int32_t CallStrstr(const SearchCall& c) {
    const char* found = std::strstr(c.text, c.pattern);
    // Positions count from 1, which leaves 0 for "not found": a match at the text's first byte
    // gives 1, as an empty pattern does.
    return found == nullptr ? 0 : static_cast<std::int32_t>(found - c.text) + 1;
}

// MeasuredRoutines sorts the peers by their PeerPlace, so the order in which the files' constants
// are made does not change the list.
const PeerRegistration Strstr{PeerPlace::Strstr,
                              {.name = "strstr",
                               .search = CallStrstr,
                               .model = FirstMatch,
                               .contract = ExactBoundsAnyPattern,
                               .knownAnswers = FirstMatchAnswers()}};

#if INSTRBENCH_TARGET_GLIBC
// memmem is told both lengths and looks for no zero itself, so the strlen has to run first, in
// each call.
std::int32_t CallMemmem(const SearchCall& c) {
    const void* found =
        memmem(c.text, std::strlen(c.text), c.pattern, static_cast<std::size_t>(c.patternLength));
    return found == nullptr
               ? 0
               : static_cast<std::int32_t>(static_cast<const char*>(found) - c.text) + 1;
}

const PeerRegistration Memmem{PeerPlace::Memmem,
                              {.name = "memmem",
                               .search = CallMemmem,
                               .model = FirstMatch,
                               .contract = ExactBoundsAnyPattern,
                               .knownAnswers = FirstMatchAnswers()}};
#endif

} // namespace
