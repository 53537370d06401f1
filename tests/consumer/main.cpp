#include "search/search.hpp"

int HostPlatformAnswer();

int main() {
    // Zero bytes behind the text cover the block search's reads past its zero.
    alignas(16) static const char source[32] = "find the needle";
    static const char pattern[8] = "needle";
    const bool found = InstrQV(1, source, pattern, 0) == 10 && InString(1, source, pattern) == 10;
    return found ? HostPlatformAnswer() : 1;
}
