// paired_harness A B [PROCESSES] [PAIRS]: an independent measure of a change's size on
// Mainstr/sum, to hold instrbench_compare's figure against. It shares only the routines' placed
// copies and the workload with the comparison, none of its rounds, probe, processes or
// statistics.
//
// It starts itself PROCESSES times (24), one process after the other, each on the next of the
// processors it may use. Each process times, PAIRS times (200), A, B, B, A over the patterns of
// Mainstr/sum (about a million ticks of them, shuffled anew for every pass) at every placement the
// build made, then B, A, A, B, the placements taken in turn within each pair, after untimed passes
// of both; it prints the median of (B + B) / (A + A) at each placement. Two copies of the same code
// read up to 5 % apart in one process, the sign changing from process to process (where the code
// lands in that process's address layout and what state the processor is in), so one process says
// little: the figure is the median over the processes of each process's mean over its placements,
// and a placement's figure the median of its processes' medians. Built by name, never part of a
// test run (tools/measure/verdict_sets.sh runs it).
#include "compare/placement.hpp"
#include "corpus/workloads.hpp"
#include "platform/platform.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The calls `repeat` times over.
std::vector<const SearchCall*> Repeated(const std::vector<SearchCall>& calls, int repeat) {
    std::vector<const SearchCall*> order;
    for (int r = 0; r < repeat; ++r)
        for (const SearchCall& call : calls)
            order.push_back(&call);
    return order;
}

// One pass over `order`, in ticks, after shuffling it (xorshift from `state`, untimed), as a
// workload's calls come in no order the predictor could learn: in a repeating order InstrQV's
// planted delay read 3.7 % in the MinGW build under wine, in one shuffled order for every pass
// 1.3 %. The results are summed so none is dropped.
std::uint64_t Pass(const PlacedCopy& copy, std::vector<const SearchCall*>& order,
                   std::uint64_t& state, std::int64_t& sink) {
    for (std::size_t k = order.size(); k > 1; --k) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::swap(order[k - 1], order[state % k]);
    }
    const std::uint64_t t0 = ReadTimeStamp();
    for (const SearchCall* call : order)
        sink += copy.search(*call);
    return ReadTimeStamp() - t0;
}

// One process: prints "placement <offset> <median of B / A>" for each placement.
int Child(const std::vector<const PlacedCopy*>& as, const std::vector<const PlacedCopy*>& bs,
          const std::vector<SearchCall>& calls, int pairs) {
    std::int64_t sink = 0;
    // About a million ticks a sample, as the comparison's.
    int repeat = 1;
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    std::vector<const SearchCall*> order = Repeated(calls, repeat);
    while (Pass(*as[0], order, state, sink) < 1000000 && repeat < (1 << 20))
        order = Repeated(calls, repeat *= 2);
    // Untimed: the first passes after a start or a move are slow.
    for (int warm = 0; warm < 4; ++warm)
        for (std::size_t p = 0; p < as.size(); ++p) {
            Pass(*as[p], order, state, sink);
            Pass(*bs[p], order, state, sink);
        }
    std::vector<std::vector<double>> ratios(as.size());
    for (int k = 0; k < pairs; ++k)
        for (std::size_t p = 0; p < as.size(); ++p) {
            // A, B, B, A and then B, A, A, B, so neither gains from going first or second.
            const bool aFirst = k % 2 == 0;
            const PlacedCopy& first = aFirst ? *as[p] : *bs[p];
            const PlacedCopy& second = aFirst ? *bs[p] : *as[p];
            const double f1 = static_cast<double>(Pass(first, order, state, sink));
            const double s1 = static_cast<double>(Pass(second, order, state, sink));
            const double s2 = static_cast<double>(Pass(second, order, state, sink));
            const double f2 = static_cast<double>(Pass(first, order, state, sink));
            ratios[p].push_back(aFirst ? (s1 + s2) / (f1 + f2) : (f1 + f2) / (s1 + s2));
        }
    for (std::size_t p = 0; p < as.size(); ++p)
        std::printf("placement %d %.6f\n", as[p]->offset, Median(ratios[p]));
    std::printf("sink %lld\n", static_cast<long long>(sink % 7));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int child = -1;
    if (!args.empty() && args[0].rfind("--child=", 0) == 0) {
        child = std::atoi(args[0].c_str() + 8);
        args.erase(args.begin());
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: paired_harness A B [PROCESSES] [PAIRS]   (placed copies, "
                             "such as InstrQV InstrQV_planted3; 24 processes of 200 pairs)\n");
        return 1;
    }
    const int processes = args.size() > 2 ? std::max(1, std::atoi(args[2].c_str())) : 24;
    const int pairs = args.size() > 3 ? std::max(1, std::atoi(args[3].c_str())) : 200;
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
        if (args[0] == copy->name) as.push_back(copy);
        if (args[1] == copy->name) bs.push_back(copy);
    }
    if (as.empty() || as.size() != bs.size()) {
        std::fprintf(stderr,
                     "paired_harness: %s and %s are not both placed copies at the same "
                     "placements\n",
                     args[0].c_str(), args[1].c_str());
        return 1;
    }
    if (child >= 0) {
        RunOnProcessor(child % ProcessorCount());
        return Child(as, bs, calls, pairs);
    }

    const std::string self = ProgramPath().empty() ? std::string(argv[0]) : ProgramPath();
    std::vector<std::vector<double>> byPlacement(as.size());
    std::vector<double> processFigures;
    for (int k = 0; k < processes; ++k) {
        const std::string childArgument = "--child=" + std::to_string(k);
        const std::string processesArgument = std::to_string(processes);
        const std::string pairsArgument = std::to_string(pairs);
        const char* arguments[] = {
            self.c_str(),    childArgument.c_str(),     args[0].c_str(),
            args[1].c_str(), processesArgument.c_str(), pairsArgument.c_str(),
            nullptr};
        std::string output;
        if (RunChild(arguments, output) != 0) {
            std::fprintf(stderr, "paired_harness: process %d failed\n", k);
            return 1;
        }
        std::istringstream lines(output);
        std::string word;
        int offset = 0;
        double ratio = 0;
        std::size_t p = 0;
        double logSum = 0;
        while (lines >> word) {
            if (word != "placement") continue;
            lines >> offset >> ratio;
            if (p < as.size()) byPlacement[p++].push_back(ratio);
            logSum += std::log(ratio);
        }
        if (p != as.size()) {
            std::fprintf(stderr, "paired_harness: process %d printed %zu placements\n", k, p);
            return 1;
        }
        processFigures.push_back(std::exp(logSum / static_cast<double>(p)));
    }
    for (std::size_t p = 0; p < as.size(); ++p) {
        const auto [low, high] = std::minmax_element(byPlacement[p].begin(), byPlacement[p].end());
        std::printf("placement %d: B / A %.4f (processes %.4f-%.4f)\n", as[p]->offset,
                    Median(byPlacement[p]), *low, *high);
    }
    double mean = 0, square = 0;
    for (double f : processFigures)
        mean += f;
    mean /= static_cast<double>(processFigures.size());
    for (double f : processFigures)
        square += (f - mean) * (f - mean);
    const double n = static_cast<double>(processFigures.size());
    const double error = n > 1 ? std::sqrt(square / (n - 1) / n) : 0;
    std::printf("all placements: B / A %.4f (median of %d processes' means over the placements; "
                "their mean %.4f +- %.4f, two standard errors)\n",
                Median(processFigures), processes, mean, 2 * error);
    return 0;
}
