// host_states: what a shared host does to one process's timings, the two findings behind how
// instrbench_compare places its probe and its rounds.
//
//   host_states probes   one line per processor: the best of three runs of four kinds of fixed
//                        work (16-byte vector scans of a 4 KiB buffer, eight multiply chains,
//                        a chain of dependent loads, unpredictable branches), in ticks. Which
//                        kinds another guest's thread on the same core slows.
//   host_states moves    one line: the ticks per call of InstrQV and string_view_find on the
//                        program's workload (its three patterns, 1200 calls in a fixed random
//                        order, the best of 40 passes): twice where the system started the
//                        process, then on the first processor, on another and on the first
//                        again. Run it a few times: a routine's figure keeps one level until
//                        the process moves.
#include "compare/probe_scan.hpp"
#include "corpus/corpus.hpp"
#include "platform/platform.hpp"
#include "routines/routines.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

volatile std::uint64_t Seed = 3;
volatile std::uint64_t Sink = 0;
alignas(64) unsigned char Buffer[4096];
unsigned char* volatile BufferAddress = Buffer; // so that no compiler knows the bytes

std::uint64_t VectorScan(std::uint64_t steps) {
    const unsigned char* buffer = BufferAddress;
    std::uint64_t found = 0;
    for (std::uint64_t i = 0; i < steps; ++i)
        found += ScanForByte(buffer, static_cast<char>(Seed + i));
    return found;
}

std::uint64_t MultiplyChains(std::uint64_t steps) {
    std::uint64_t x[8];
    for (int k = 0; k < 8; ++k)
        x[k] = Seed + static_cast<std::uint64_t>(k);
    for (std::uint64_t i = 0; i < steps; ++i)
        for (int k = 0; k < 8; ++k)
            x[k] = x[k] * 0x9E3779B97F4A7C15ull + i;
    std::uint64_t sum = 0;
    for (int k = 0; k < 8; ++k)
        sum ^= x[k];
    return sum;
}

std::uint64_t DependentLoads(std::uint64_t steps) {
    static std::uint32_t next[1024];
    for (std::uint32_t i = 0; i < 1024; ++i)
        next[i] = (i * 389 + 1) % 1024;
    std::uint32_t at = static_cast<std::uint32_t>(Seed);
    for (std::uint64_t i = 0; i < steps; ++i)
        at = next[at];
    return at;
}

std::uint64_t Branches(std::uint64_t steps) {
    std::uint64_t x = Seed, sum = 0;
    for (std::uint64_t i = 0; i < steps; ++i) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        if ((x >> 33) & 1)
            sum += x;
        else
            sum ^= x >> 7;
    }
    return sum;
}

template <typename Work> std::uint64_t Best(Work work, std::uint64_t steps) {
    std::uint64_t best = ~std::uint64_t{0};
    for (int r = 0; r < 3; ++r) {
        const std::uint64_t t0 = ReadTimeStamp();
        Sink = work(steps);
        best = std::min(best, ReadTimeStamp() - t0);
    }
    return best;
}

int Probes() {
    std::printf("processor  vector_scan  multiply  dependent_loads  branches (ticks)\n");
    for (std::int32_t k = 0; k < ProcessorCount(); ++k) {
        if (!RunOnProcessor(k)) continue;
        std::printf("%9d %12llu %9llu %16llu %9llu\n", k,
                    static_cast<unsigned long long>(Best(VectorScan, 3000)),
                    static_cast<unsigned long long>(Best(MultiplyChains, 134533)),
                    static_cast<unsigned long long>(Best(DependentLoads, 250000)),
                    static_cast<unsigned long long>(Best(Branches, 300000)));
    }
    RunOnAnyProcessor();
    return 0;
}

const RoutineEntry* Find(const char* name) {
    for (const RoutineEntry& entry : MeasuredRoutines())
        if (std::strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
}

// The best of 40 passes over the calls, in ticks per call.
double PerCall(const RoutineEntry& entry, const std::vector<SearchCall>& calls) {
    std::uint64_t best = ~std::uint64_t{0};
    std::int64_t sum = 0;
    for (int pass = 0; pass < 40; ++pass) {
        const std::uint64_t t0 = ReadTimeStamp();
        for (const SearchCall& call : calls)
            sum += entry.search(call);
        best = std::min(best, ReadTimeStamp() - t0);
    }
    Sink = static_cast<std::uint64_t>(sum);
    return static_cast<double>(best) / static_cast<double>(calls.size());
}

int Moves() {
    const RoutineEntry* qv = Find("InstrQV");
    const RoutineEntry* find = Find("string_view_find");
    if (qv == nullptr || find == nullptr) return 1;
    const char* const patterns[] = {TestSubE, TestSubD, TestSubX};
    std::vector<SearchCall> calls;
    std::uint32_t state = 1;
    for (int k = 0; k < 1200; ++k) {
        state = state * 1103515245u + 12345u;
        const char* pattern = patterns[(state >> 16) % 3];
        SearchCall call{};
        call.text = Mainstr;
        call.pattern = pattern;
        call.patternLength = static_cast<std::int32_t>(std::strlen(pattern));
        calls.push_back(call);
    }
    auto both = [&](const char* where) {
        std::printf("  %s InstrQV %.0f string_view_find %.0f", where, PerCall(*qv, calls),
                    PerCall(*find, calls));
    };
    both("started");
    both("| again");
    const std::int32_t count = ProcessorCount();
    if (count > 1 && RunOnProcessor(0)) {
        both("| on the first processor");
        RunOnProcessor(count / 2);
        both("| on another");
        RunOnProcessor(0);
        both("| on the first again");
    }
    std::printf("\n");
    RunOnAnyProcessor();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "probes") == 0) return Probes();
    if (argc == 2 && std::strcmp(argv[1], "moves") == 0) return Moves();
    std::fprintf(stderr, "usage: host_states probes|moves\n");
    return 1;
}
