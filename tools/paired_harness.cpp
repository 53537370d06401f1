// paired_harness A B [PAIRS]: an independent measure of a change's size on Mainstr/sum, to hold
// instrbench_compare's figure against. It shares only the routines' placed copies and the
// workload with the comparison, none of its rounds, probe, processes or statistics: in one
// process, at each placement the build made, it times A, B, B, A over every pattern of
// Mainstr/sum, PAIRS times (400), and prints the median of (B + B) / (A + A) at each placement
// and over all of them. Built by name, never part of a test run (tools/paired_harness.sh).
#include "compare/placement.hpp"
#include "corpus/workloads.hpp"
#include "platform/platform.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One pass over the calls, `repeat` times, in ticks; the results summed so none is dropped.
std::uint64_t Pass(const PlacedCopy& copy, const std::vector<SearchCall>& calls, int repeat,
                   std::int64_t& sink) {
    const std::uint64_t t0 = ReadTimeStamp();
    for (int r = 0; r < repeat; ++r)
        for (const SearchCall& call : calls)
            sink += copy.search(call);
    return ReadTimeStamp() - t0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: paired_harness A B [PAIRS]   (placed copies, such as "
                             "InstrQV InstrQV_planted3)\n");
        return 1;
    }
    const int pairs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 400;
    std::vector<std::unique_ptr<Workload>> workloads = MakeWorkloads();
    std::vector<SearchCall> calls;
    for (const auto& w : workloads)
        if (w->name == "Mainstr" && w->size == "sum")
            for (const char* pattern : w->patterns)
                calls.push_back(SearchCall{w->text, pattern,
                                           static_cast<std::int32_t>(std::strlen(pattern)), 1, 0,
                                           nullptr});
    if (calls.empty()) {
        std::fprintf(stderr, "paired_harness: no Mainstr/sum workload\n");
        return 1;
    }
    std::vector<const PlacedCopy*> as, bs;
    for (const PlacedCopy* copy : PlacedCopies()) {
        if (argv[1] == std::string(copy->name)) as.push_back(copy);
        if (argv[2] == std::string(copy->name)) bs.push_back(copy);
    }
    if (as.empty() || as.size() != bs.size()) {
        std::fprintf(stderr,
                     "paired_harness: %s and %s are not both placed copies at the same "
                     "placements\n",
                     argv[1], argv[2]);
        return 1;
    }
    std::int64_t sink = 0;
    // About a million ticks a sample, as the comparison's.
    int repeat = 1;
    while (Pass(*as[0], calls, repeat, sink) < 1000000 && repeat < (1 << 20))
        repeat *= 2;
    std::vector<double> all;
    for (std::size_t p = 0; p < as.size(); ++p) {
        std::vector<double> ratios;
        Pass(*as[p], calls, repeat, sink); // untimed: the first pass after a move is slow
        Pass(*bs[p], calls, repeat, sink);
        for (int k = 0; k < pairs; ++k) {
            const double a1 = static_cast<double>(Pass(*as[p], calls, repeat, sink));
            const double b1 = static_cast<double>(Pass(*bs[p], calls, repeat, sink));
            const double b2 = static_cast<double>(Pass(*bs[p], calls, repeat, sink));
            const double a2 = static_cast<double>(Pass(*as[p], calls, repeat, sink));
            ratios.push_back((b1 + b2) / (a1 + a2));
        }
        std::printf("placement %d: B / A %.4f over %d pairs\n", as[p]->offset, Median(ratios),
                    pairs);
        all.insert(all.end(), ratios.begin(), ratios.end());
    }
    std::printf("all placements: B / A %.4f (sink %lld)\n", Median(all),
                static_cast<long long>(sink % 7));
    return 0;
}
