// Library search with argument checks: both lengths first, then a scan on the pattern's first
// byte with a backward compare from its last byte.
#include "console/console.hpp"
#include "search/search.hpp"

std::int32_t InString(std::int32_t start, const char* source, const char* pattern) {
    const std::int32_t sourceLength = TextLength(source);
    const std::int32_t patternLength = TextLength(pattern);
    if (start < 1) return -2;
    if (patternLength >= sourceLength) return -1;
    const std::int32_t fits = sourceLength - patternLength + 1; // positions where it fits
    if (start > fits) return -2;
    if (patternLength == 0) return 0; // an empty pattern has no position to report

    const char first = pattern[0];
    for (std::int32_t j = start - 1; j < fits; ++j) {
        if (source[j] != first) continue;
        std::int32_t k = patternLength - 1;
        while (k >= 0 && pattern[k] == source[j + k])
            --k; // byte 0 is compared once more
        if (k < 0) return j + 1;
    }
    return 0;
}
