// The figures over the processes: each workload's median ratio B / A (and A / A), its interval,
// the spread over processes and placements, and the verdict.
#pragma once

#include "compare/options.hpp"
#include "compare/protocol.hpp"
#include "compare/rounds.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the parent gathered from its measuring processes.
struct Measurement {
    // Every task's rounds, one entry for each process that measured it.
    std::vector<std::vector<ProcessTask>> byTask;
    std::uint64_t probeFloor = ~std::uint64_t{0}; // the lowest probe of any process
    int placements = 0;                           // the placements the rounds ran at
    int extra = 0; // processes started beyond --processes, for workloads short of quiet rounds
};

struct Figure {
    std::string workload, pair, verdict;
    double ratio, low, high, processLow, processHigh, placementSpread;
    std::size_t rounds, dropped;
};

// Contended: fewer than two thirds of the rounds asked for (of B/A or of A/A) of task `t` had
// their probe near the floor of all the processes.
bool Contended(const Options& options, const Measurement& measurement, std::size_t t);

// The B/A and the A/A figure of each of `tasks`, in their order; both of a contended task have
// "contended" for their verdict.
std::vector<Figure> MakeFigures(const Options& options, const std::vector<const Task*>& tasks,
                                const Measurement& measurement);

// Whether a task was contended: its figures are not to be trusted.
bool AnyContended(const std::vector<Figure>& figures);

// --fail-if-slower: whether B is slower than A by more than the percentage on a workload.
bool TooSlow(const Options& options, const std::vector<Figure>& figures);
