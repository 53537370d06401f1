// instr_fl_pair LENGTH [SIZE] [ALPHABET]: InstrFL of this tree against InstrFL of another
// revision (linked in as InstrFLOld, tools/measure/instr_fl_pair.sh builds both), the call on
// SIZE bytes (1 MiB) of random text over ALPHABET (lowercase hex digits, in lines of 64 with a
// line feed; any other alphabet without lines) and a pattern of LENGTH random bytes of it, or
// $PATTERN. 61 pairs of calls, one of each in turn; prints the medians in ticks per 64 bytes
// and the median of the pairs' ratios with its quartiles. Built by the script, never part of a
// test run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <x86intrin.h>

std::int32_t InstrFL(std::int32_t, const char*, const char*, std::int32_t);
std::int32_t InstrFLOld(std::int32_t, const char*, const char*, std::int32_t);

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: instr_fl_pair LENGTH [SIZE] [ALPHABET]\n");
        return 1;
    }
    const char* alphabet = argc > 3 ? argv[3] : "0123456789abcdef";
    const std::size_t letters = std::strlen(alphabet);
    const bool hexLines = std::strcmp(alphabet, "0123456789abcdef") == 0;
    const std::size_t size = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1u << 20;
    std::mt19937 random(5);
    std::string text;
    while (text.size() < size) {
        for (int k = 0; k < 64; ++k)
            text += alphabet[random() % letters];
        if (hexLines) text += '\n';
    }
    text.resize(size);
    std::string pattern;
    if (const char* given = std::getenv("PATTERN"); given != nullptr && *given != '\0')
        pattern = given;
    else
        for (int k = 0; k < std::atoi(argv[1]); ++k)
            pattern += alphabet[random() % letters];
    std::vector<double> ratios, fresh, old;
    int differ = 0;
    for (int i = 0; i < 61; ++i) {
        const std::uint64_t t0 = __rdtsc();
        const std::int32_t a = InstrFL(1, text.c_str(), pattern.c_str(), 0);
        const std::uint64_t t1 = __rdtsc();
        const std::int32_t b = InstrFLOld(1, text.c_str(), pattern.c_str(), 0);
        const std::uint64_t t2 = __rdtsc();
        differ += a != b;
        fresh.push_back(static_cast<double>(t1 - t0));
        old.push_back(static_cast<double>(t2 - t1));
        ratios.push_back(static_cast<double>(t1 - t0) / static_cast<double>(t2 - t1));
    }
    std::sort(fresh.begin(), fresh.end());
    std::sort(old.begin(), old.end());
    std::sort(ratios.begin(), ratios.end());
    std::printf("length %zu: this tree %.2f, the other %.2f ticks a 64 bytes; this / other %.3f "
                "(quartiles %.3f-%.3f)%s\n",
                pattern.size(), fresh[30] * 64 / size, old[30] * 64 / size, ratios[30], ratios[15],
                ratios[45], differ != 0 ? " RESULTS DIFFER" : "");
    return differ != 0 ? 2 : 0;
}
