// StringZilla's sz_find, a peer in the routine list where its C headers are given
// (INSTRBENCH_STRINGZILLA_DIR) on a 64-bit x86 build for a processor with AVX2. The call itself
// lives in stringzilla_avx2.cpp, the one file compiled for AVX2; this file, which runs before
// main, is not.
#include "routines/routines.hpp"

#include "routines/peers/stringzilla_avx2.hpp"

namespace {

std::int32_t CallStringZilla(const SearchCall& c) {
    return StringZillaFind(c.text, c.pattern, c.patternLength);
}

// sz_find, told the text's length by a strlen in the call.
const PeerRegistration StringZilla{PeerPlace::StringZilla,
                                   {.name = "stringzilla",
                                    .search = CallStringZilla,
                                    .model = FirstMatch,
                                    .contract = ReadContract{}, // nothing past either zero; no
                                                                // empty pattern
                                    .knownAnswers = FirstMatchAnswers()}};

} // namespace
