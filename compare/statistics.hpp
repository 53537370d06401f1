// The figures over the processes: each workload's median ratio B / A (and A / A), its interval,
// the figure of each placement and of each process, the verdict, the --fail-if-slower gate, and
// what the time limit cut.
#pragma once

#include "compare/options.hpp"
#include "compare/protocol.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Task;

// What the parent gathered from its measuring processes.
struct Measurement {
    // Every task's rounds, one entry for each process that measured it.
    std::vector<std::vector<ProcessTask>> byTask;
    std::uint64_t probeFloor = ~std::uint64_t{0}; // the lowest probe of any process
    int placements = 0;                           // the placements the rounds ran at
    int more = 0;  // processes beyond --processes started for every workload, within the budget
    int extra = 0; // processes started beyond those, for workloads short of quiet rounds
    // The processes of --processes that ran (all, unless the time limit came first), and those
    // of them whose rounds the time limit's end stopped short; and of the processes started
    // after them (`more` and `extra`), those it stopped short.
    int ran = 0, stopped = 0, stoppedLater = 0;
};

// Whether the time limit cut the run short of the rounds asked for: a process of --processes
// did not run, or one that ran was stopped short. A later process stopped short cuts none of
// them: it was started for rounds beyond those asked for.
inline bool CutByTimeLimit(const Options& options, const Measurement& measurement) {
    return measurement.ran < options.processes || measurement.stopped > 0;
}

// The rounds asked for (--rounds B/A and the A/A rounds at each placement of each workload, in
// each process of --processes), and how many of those ran: at each placement of a process no
// more than were asked for count, though it tries more where rounds were contended, and the
// rounds of the processes beyond --processes count not at all.
struct AskedRounds {
    std::size_t asked = 0, ran = 0;
};
AskedRounds RoundsAskedFor(const Options& options, const Measurement& measurement);

// The line under the table of a run the time limit ended, without its newline: when it cut the
// run, what of the processes and rounds asked for ran; when every round asked for ran but it
// stopped a process started after them, how many of those; otherwise empty.
std::string TimeLimitLine(const Options& options, const Measurement& measurement);

// The fewest kept rounds whose extremes make a 95 % interval of their median: with 5, both
// extremes fall on one side of the median 1 time in 16.
inline constexpr std::size_t FewestForInterval = 6;

// The smallest change a verdict is given for, as a fraction: two identical copies of InstrQV
// at other addresses of one build (an empty commit against HEAD~1) read 0.995 on Zen 5, in
// every process alike, and in 40 runs their processes' interval lay as low as 0.9968 (called
// "faster" once with 0.3 %); a planted 3 % change kept its interval above 1.0045 in 38 of 40.
inline constexpr double SmallestChange = 0.005;

// The fewest processes whose extremes make a 99 % interval of their figures' median: with 8,
// all fall on one side of it 1 time in 256.
inline constexpr std::size_t ProcessesForInterval = 8;

// One placement's kept rounds over every process: their median ratio and its 95 % interval,
// and how many processes had 3 kept rounds or more there.
struct PlacementFigure {
    double ratio = 0, low = 0, high = 0;
    std::size_t rounds = 0, processes = 0;
};

// One process's figure (the median of its placements' medians) and the rounds it kept there.
struct ProcessFigure {
    double ratio = 0;
    std::size_t rounds = 0;
};

struct Figure {
    std::string workload, pair;
    // "slower", "faster", "undecided" or "contended".
    std::string verdict = "undecided";
    // False when too few rounds were kept for a figure: ratio, low and high mean nothing then,
    // and `reason` says why ("2 kept rounds, 6 needed").
    bool measured = false;
    std::string reason;
    // The median of every kept round's ratio, and its 95 % interval over the same rounds, so
    // the figure always lies inside its interval.
    double ratio = 0, low = 0, high = 0;
    // The 99 % interval of the median of the processes' figures (each the median of its
    // placements' medians; with 10 processes or fewer, their lowest and highest), and the
    // lowest and highest of the placements' medians; the placement spread is the latter's width.
    double processLow = 0, processHigh = 0;
    double placementLow = 0, placementHigh = 0, placementSpread = 0;
    // The lowest of the placements' 95 % interval bounds and the highest: the size as the
    // placements give it, each with the uncertainty of its own rounds.
    double placementIntervalLow = 0, placementIntervalHigh = 0;
    std::vector<PlacementFigure> placements; // one for each placement the rounds ran at
    // Every process with a figure, in the order they ran: where a row is undecided because the
    // processes disagree, these say which did.
    std::vector<ProcessFigure> processes;
    // Whether any process had a figure, any placement one, and every placement one (with
    // FewestForInterval kept rounds or more): a row short of that decides nothing.
    bool hasProcesses = false, hasPlacements = false, everyPlacement = false;
    std::size_t rounds = 0, dropped = 0;
    // The median ratio of the dropped rounds, when FewestForInterval or more were dropped: the
    // change as it cost while the processor was busy. It decides nothing; a change that adds work
    // beside the routine's own costs more there than on a quiet processor.
    bool hasContended = false;
    double contendedRatio = 0;
};

// The size of a decided change (`f.verdict` "slower" or "faster"; `who` the routine that is):
// the range of the placements' medians, the same with each placement's 95 % interval, and the
// dropped rounds' median when there are enough of them. One line, without its newline.
std::string SizeLine(const Figure& f, const std::string& who);

// The interval of the median of `values` that leaves `tail` out on each side, 95 % by default
// (distribution-free: order statistics of the binomial). Below FewestForInterval values (for
// 95 %) it is their extremes, which cover less.
void MedianInterval(std::vector<double> values, double& low, double& high, double tail = 0.025);

// The figure of one pair (B/A, or A/A with `againstItself`) from every process's rounds of one
// task: rounds whose probe took more than `contendedAbove` times `floor` are dropped.
//
// The verdict is the processes', the unit whose layout and host state the rounds share:
// "slower" when the 99 % interval of the median of the processes' figures lies above
// 1 + SmallestChange and at
// every one of the `placements` the median of its rounds does too ("faster" below 1);
// otherwise "undecided". With fewer than ProcessesForInterval processes each placement's 95 %
// interval must lie above 1 as well. The size of a decided change is then the range of the
// placements' medians.
Figure MakeFigure(const std::string& workload, const std::string& pair,
                  const std::vector<ProcessTask>& processes, double contendedAbove,
                  std::uint64_t floor, bool againstItself, int placements);

// Contended: fewer than two thirds of the rounds asked for (of B/A or of A/A) of task `t` had
// their probe near the floor of all the processes. Where the time limit cut the run short of
// the rounds asked for, two thirds of those it tried.
bool Contended(const Options& options, const Measurement& measurement, std::size_t t);

// Past a third of the time limit more processes measure every workload while one has fewer
// processes with a figure than this (compare/processes.cpp).
inline constexpr std::size_t WantedFigures = 40;

// The processes whose B/A rounds of task `t` set a figure of their own (3 kept rounds or more
// at a placement, near the floor of all the processes).
std::size_t ProcessesWithAFigure(const Options& options, const Measurement& measurement,
                                 std::size_t t);

// The B/A and the A/A figure of each of `tasks`, in their order; both of a contended task have
// "contended" for their verdict.
std::vector<Figure> MakeFigures(const Options& options, const std::vector<const Task*>& tasks,
                                const Measurement& measurement);

// Whether a task was contended: its figures are not to be trusted.
bool AnyContended(const std::vector<Figure>& figures);

// --fail-if-slower=PCT: it trips on a B/A row whose verdict is "slower" and whose figure is
// above 1 + PCT / 100, and it cannot decide on a B/A row that is contended, has no figure, or
// has a placement without one.
// Each such row gets a line in `lines`, naming its workload and figure. ExitSlower when it
// tripped or could not decide, else ExitDone (also without the option).
int Gate(const Options& options, const std::vector<Figure>& figures,
         std::vector<std::string>& lines);
