// StringZilla's substring search, a peer in the routine list where its C headers are given
// (INSTRBENCH_STRINGZILLA_DIR) on a 64-bit x86 build for a processor with AVX2.
#pragma once

#include <cstdint>

// The 1-based position of the first occurrence, or 0: sz_find with a strlen of the text.
std::int32_t StringZillaFind(const char* text, const char* pattern, std::int32_t patternLength);

// The backends StringZilla was compiled with (its own capability names).
const char* StringZillaBackend();
