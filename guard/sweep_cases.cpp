#include "guard/sweep_cases.hpp"

std::span<const SweepCase> FixedSweepCases() {
    static const SweepCase cases[] = {
        {"12345678901234x6789?12345678901234x678901234", "X67890"}, // the pattern right behind
        {"abcdefghijX678klmnop", "X678"}, // in the bytes block 2 repeats, at some placements
        {"aaaaaX", "X6"},                 // a candidate in the last bytes
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "aaaaaaab"},
        {"", "Duplicate inc"},
        {"Short test with match string at end: Here it is", "Here it is"},
        {"ab", "abcdefghij"},
        {"x", "x"},
        {"and fly like elephants in the sky", "elephants"},
        {std::string(70, 'e') + "e wings ", "e wings "},
    };
    return cases;
}
