// The parent: the measuring processes it starts, and their rounds gathered by task.
#include "compare/processes.hpp"

#include "compare/probe.hpp"
#include "compare/protocol.hpp"
#include "platform/platform.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The progress line on standard error when it is a terminal, rewritten in place before each
// process starts and cleared at the end; the cursor is left at its start, so that a message of
// a child's writes over it. Standard output keeps the report alone.
struct Progress {
    bool shown = false;
    std::size_t width = 0; // of the line on the terminal now
};

void ShowProgress(Progress& progress, const std::string& text) {
    if (!progress.shown) return;
    const std::string pad(progress.width > text.size() ? progress.width - text.size() : 0, ' ');
    std::fprintf(stderr, "\r%s%s\r", text.c_str(), pad.c_str());
    std::fflush(stderr);
    progress.width = text.size() + pad.size();
}

void ClearProgress(Progress& progress) {
    if (!progress.shown || progress.width == 0) return;
    std::fprintf(stderr, "%s\r", std::string(progress.width, ' ').c_str());
    std::fflush(stderr);
    progress.width = 0;
}

} // namespace

std::string ProgressText(int k, int n, std::size_t workloads, double secondsLeft, bool atMost) {
    char text[160];
    std::snprintf(text, sizeof text, "process %d of %d, %zu workload%s, %s %.0f s left", k, n,
                  workloads, workloads == 1 ? "" : "s", atMost ? "at most" : "about",
                  std::ceil(std::max(0.0, secondsLeft)));
    return text;
}

int MeasureInProcesses(int argc, char** argv, const Options& options, const Routine& a,
                       const Routine& b, const std::vector<const Task*>& tasks,
                       std::chrono::steady_clock::duration ready, Measurement& measurement) {
    measurement.placements = PlacementsUsed(options, a, b);
    const std::string self = ProgramPath().empty() ? std::string(argv[0]) : ProgramPath();
    measurement.byTask.assign(tasks.size(), {});
    const std::uint64_t probeSteps = ProbeSteps();
    std::uint64_t& probeFloor = measurement.probeFloor;
    // A floor given to the parent is where the lowest probe starts from, as in its children; one
    // below every probe the host can give (1) leaves every round contended on any host, which
    // --contended-above=1 alone does not: it keeps the round with the lowest probe, and any that
    // tie it.
    if (options.probeFloor > 0) probeFloor = std::min(probeFloor, options.probeFloor);
    // The limit counts from the program's start, so that the whole run (the workloads made, every
    // call checked, the measuring and the report) fits in it: the measuring ends a tenth of the
    // limit, and at most half a second, before it, for the last round and the report. Counted
    // from the end of the check instead, a default comparison took 61.7 s for its 60 s.
    const auto started = options.read;
    const auto limit =
        std::chrono::duration<double>(options.timeLimit - std::min(0.5, options.timeLimit / 10));
    // After it a process that runs starts no more rounds.
    const auto stop =
        started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
    // A process makes its workloads before it measures, as this one did, so no process starts
    // that would have less than that time left before the stop: it would measure nothing, and
    // end past the stop. Started whenever the stop was still ahead, a default comparison on a
    // contended host ran 60.4 s and 60.9 s for its 60 s: the last process took 1.4 s to make
    // its workloads and 0.3 s to pass over them.
    auto startsInTime = [&](std::chrono::steady_clock::time_point now) {
        return now + ready < stop;
    };
    Progress progress{ErrorIsTerminal()};
    // The seconds a run has left: those of the processes still to come at the pace of those
    // that ran, and no more than the limit leaves (all it can say before the first has run).
    auto secondsLeft = [&](int done, int toCome) {
        const double spent =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const double left = limit.count() - spent;
        return done > 0 ? std::min(left, spent / done * toCome) : left;
    };
    // Runs child k on the tasks `only` (indices into `tasks`), to try no more rounds than asked
    // for after `until`; `later` when it is started after those of --processes. False when it
    // failed.
    auto runChild = [&](int k, const std::vector<std::size_t>& only,
                        std::chrono::steady_clock::time_point until, bool later,
                        std::int32_t& code) {
        std::vector<std::string> arguments{self};
        for (int i = 1; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back("--child=" + std::to_string(k));
        arguments.push_back("--probe-steps=" + std::to_string(probeSteps));
        if (k > 0) arguments.push_back("--probe-floor=" + std::to_string(probeFloor));
        std::string list;
        // Appended, not added: GCC 12 warns of a false overlap in "," + std::to_string(t).
        for (std::size_t t : only)
            list.append(list.empty() ? "" : ",").append(std::to_string(t));
        if (only.size() < tasks.size()) arguments.push_back("--only=" + list);
        const auto now = std::chrono::steady_clock::now();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        arguments.push_back("--deadline=" + std::to_string(std::max<long long>(1, left.count())));
        const auto toStop = std::chrono::duration_cast<std::chrono::milliseconds>(stop - now);
        arguments.push_back("--stop=" + std::to_string(std::max<long long>(1, toStop.count())));
        std::vector<const char*> pointers;
        for (const std::string& argument : arguments)
            pointers.push_back(argument.c_str());
        pointers.push_back(nullptr);
        std::string output;
        code = RunChild(pointers.data(), output);
        std::vector<ProcessTask> mine(only.size());
        if (code != ExitDone || !ParseChild(output, mine)) return false;
        (later ? measurement.stoppedLater : measurement.stopped) += std::any_of(
            mine.begin(), mine.end(), [](const ProcessTask& task) { return task.stopped; });
        for (std::size_t j = 0; j < only.size(); ++j) {
            for (const Round& r : mine[j].rounds)
                probeFloor = std::min(probeFloor, r.probe);
            measurement.byTask[only[j]].push_back(std::move(mine[j]));
        }
        return true;
    };
    std::vector<std::size_t> all(tasks.size());
    for (std::size_t t = 0; t < tasks.size(); ++t)
        all[t] = t;
    int children = 0;
    int& extra = measurement.extra;
    // Past the limit no more of them start: the report says the limit cut the run.
    for (; children < options.processes && startsInTime(std::chrono::steady_clock::now());
         ++children) {
        // The first processes share the time limit evenly.
        const auto until =
            started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          limit * (children + 1) / options.processes);
        ShowProgress(progress, ProgressText(children + 1, options.processes, tasks.size(),
                                            secondsLeft(children, options.processes - children),
                                            children == 0));
        std::int32_t code = 0;
        if (!runChild(children, all, until, false, code)) {
            ClearProgress(progress);
            if (code == ExitWrongResult) return ExitWrongResult;
            std::fprintf(stderr, "instrbench_compare: measuring process %d failed (exit %d)\n",
                         children, code);
            return ExitBadInput;
        }
        measurement.ran = children + 1;
    }
    // Waves of contention on a shared host can leave a workload short of quiet rounds. More
    // processes measure just those workloads, started while the run has taken less than its time
    // limit, up to 11 times as many as asked for; their rounds join the others. Capped at as
    // many again as asked for, a run on Mainstr/sum gave up after about 6 s of its 20, in 3 to 6
    // of 20 runs on a shared Zen 5 guest: a spell of contention outlasted 8 short processes.
    // The verdict counts processes, as a process's rounds share its address layout and host
    // state. With few workloads the first processes end well within the time limit, so, unless
    // --processes was given, more measure every workload while the run is within a third of it
    // (one more is started when the time per process so far still fits) and none is short of
    // quiet rounds, up to 12 times as many in all; and past the third, within the limit, while a
    // workload has fewer than WantedFigures processes with a figure of their own. On a quiet
    // host a third of the default limit gives Mainstr/sum 50 to 60 such processes; on a busy one
    // most processes kept no 3 rounds at any placement (17 to 29 of 45 to 51 had a figure), and
    // a planted 3 % slowdown was then undecided, the processes' interval reaching below 1.
    const auto budget =
        started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit / 3);
    auto fewFigures = [&] {
        for (std::size_t t = 0; t < tasks.size(); ++t)
            if (ProcessesWithAFigure(options, measurement, t) < WantedFigures) return true;
        return false;
    };
    int& more = measurement.more;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        std::vector<std::size_t> short_;
        for (std::size_t t = 0; t < tasks.size(); ++t)
            if (Contended(options, measurement, t)) short_.push_back(t);
        std::chrono::steady_clock::time_point until;
        if (!short_.empty()) {
            if (extra >= 11 * options.processes || !startsInTime(now)) break;
            until = stop;
        } else {
            const auto by = fewFigures() ? stop : budget;
            if (options.processesGiven || more >= 11 * options.processes ||
                now + (now - started) / children > by)
                break;
            until = by;
        }
        std::int32_t code = 0;
        const std::vector<std::size_t>& only = short_.empty() ? all : short_;
        ShowProgress(progress, ProgressText(children + 1, options.processes + extra + more + 1,
                                            only.size(), secondsLeft(children, 1), false));
        if (!runChild(children, only, until, true, code)) {
            ClearProgress(progress);
            if (code == ExitWrongResult) return ExitWrongResult;
            std::fprintf(stderr, "instrbench_compare: measuring process %d failed (exit %d)\n",
                         children, code);
            return ExitBadInput;
        }
        ++children;
        ++(short_.empty() ? more : extra);
    }
    ClearProgress(progress);
    return ExitDone;
}
