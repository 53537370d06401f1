// workload_spans: how far each call of the real-text rows walks. A found row's call ends at the
// pattern's first occurrence, so a row named for a text of 1 MiB may time calls of a few hundred
// bytes: its figure is then a call's setup more than a walk. Prints, for every real set (each
// built-in text at each size, found and absent), each pattern length's number of patterns and
// the 25th, 50th and 75th percentiles of the bytes its calls cover. Built by name, never part of
// a test run.
#include "corpus/workloads.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

int main() {
    for (const RealSet& set : MakeRealSets(BuiltInTexts())) {
        std::printf("%s/%s\n", set.name.c_str(), set.size.c_str());
        for (const auto& w : set.byLength) {
            std::vector<std::int64_t> bytes(w->patternBytes.begin(), w->patternBytes.end());
            if (bytes.empty()) continue;
            std::sort(bytes.begin(), bytes.end());
            const auto at = [&](std::size_t percent) {
                return bytes[bytes.size() * percent / 100];
            };
            std::printf("  length %3d  patterns %3zu  bytes p25 %8lld  median %8lld  p75 %8lld\n",
                        static_cast<int>(w->patternLength), bytes.size(),
                        static_cast<long long>(at(25)), static_cast<long long>(at(50)),
                        static_cast<long long>(at(75)));
        }
    }
    return 0;
}
