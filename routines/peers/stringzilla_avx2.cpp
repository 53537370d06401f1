// The one file compiled with AVX2, BMI2 and FMA (routines/CMakeLists.txt): StringZilla picks its
// backend from the compiler's target flags, with no run-time dispatch.
#include "routines/peers/stringzilla_avx2.hpp"

#include <stringzilla/stringzilla.h>

#include <cstring>

std::int32_t StringZillaFind(const char* text, const char* pattern, std::int32_t patternLength) {
    const sz_cptr_t found =
        sz_find(text, std::strlen(text), pattern, static_cast<sz_size_t>(patternLength));
    return found == nullptr ? 0 : static_cast<std::int32_t>(found - text) + 1;
}

const char* StringZillaBackend() {
    return sz_capabilities_to_string(sz_capabilities());
}
