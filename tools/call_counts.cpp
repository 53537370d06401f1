// call_counts: the instructions a routine's calls take, counted rather than timed. Run under
// valgrind's callgrind (tools/measure/call_counts.sh does), it calls each chosen routine once on
// every call of each chosen workload, between a zeroing of callgrind's counts and a dump named
// "<routine> <workload> <calls>": the count of a dump is the same on every run of the same
// binary, however busy the host, where a time is not. A count is not a time (a mispredicted
// branch or a load that waits costs no instruction), so it tells what a change does to the code
// a call runs, beside the timed comparisons, not instead of them.
//
//   call_counts [--workload REGEX] ROUTINE...
//
// Workloads are named as the benchmark's rows: Mainstr/sum, prose_frequent4/65536,
// real_prose_found16/4096 (each real-text length of 4 KiB and 64 KiB). REGEX is searched in the
// name (ECMAScript); the default is the program's workload, each of its patterns alone and the
// frequent-match row. Every call's result is checked against the routine's model first: a wrong
// one ends the run with code 2. Outside callgrind the counting requests do nothing and the run
// only checks.
#include "corpus/workloads.hpp"
#include "routines/routines.hpp"

#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <span>
#include <string>
#include <vector>

namespace {

struct Task {
    std::string name;
    std::vector<SearchCall> calls;
};

void AddCalls(const Workload& w, std::vector<SearchCall>& calls) {
    // A continued workload: a call per stretch between matches, behind the last match.
    for (const std::int64_t at : w.continueAt)
        calls.push_back(SearchCall{w.text + at, w.patterns.front(),
                                   static_cast<std::int32_t>(std::strlen(w.patterns.front())), 1, 0,
                                   nullptr});
    if (!w.continueAt.empty()) return;
    for (const char* pattern : w.patterns)
        calls.push_back(SearchCall{w.text, pattern, static_cast<std::int32_t>(std::strlen(pattern)),
                                   1, 0, nullptr});
}

bool Serves(const RoutineEntry& entry, const std::vector<SearchCall>& calls) {
    for (const SearchCall& call : calls)
        if (call.patternLength < entry.contract.minPatternLength ||
            call.patternLength > entry.contract.maxPatternLength)
            return false;
    return true;
}

// The calls, counted: kept out of line, so that nothing of the caller's set-up falls between
// the requests.
[[gnu::noinline]] std::int64_t CountedCalls(const RoutineEntry& entry,
                                            std::span<const SearchCall> calls,
                                            const std::string& dumpName) {
    std::int64_t sum = 0;
    CALLGRIND_ZERO_STATS;
    for (const SearchCall& call : calls)
        sum += entry.search(call);
    CALLGRIND_DUMP_STATS_AT(dumpName.c_str());
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    std::string workload = "^(Mainstr/|prose_frequent4/)";
    std::vector<std::string> names;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--workload" && k + 1 < argc) {
            workload = argv[++k];
        } else if (arg.rfind("--workload=", 0) == 0) {
            workload = arg.substr(11);
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "call_counts: unknown option %s\n", arg.c_str());
            return 1;
        } else {
            names.push_back(arg);
        }
    }
    if (names.empty()) {
        std::fprintf(stderr, "usage: call_counts [--workload REGEX] ROUTINE...  (under "
                             "valgrind --tool=callgrind: tools/measure/call_counts.sh)\n");
        return 1;
    }
    const std::string problems = ListProblems(MeasuredRoutines());
    if (!problems.empty()) {
        std::fprintf(stderr, "call_counts: the routine list refuses these entries:\n%s",
                     problems.c_str());
        return 2;
    }
    std::vector<const RoutineEntry*> routines;
    for (const std::string& name : names) {
        const RoutineEntry* found = nullptr;
        for (const RoutineEntry& entry : MeasuredRoutines())
            if (name == entry.name) found = &entry;
        if (found == nullptr) {
            std::fprintf(stderr, "call_counts: no routine %s in the list; it holds:", name.c_str());
            for (const RoutineEntry& entry : MeasuredRoutines())
                std::fprintf(stderr, " %s", entry.name);
            std::fprintf(stderr, "\n");
            return 1;
        }
        routines.push_back(found);
    }
    std::regex wanted;
    try {
        wanted = std::regex(workload, std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
        std::fprintf(stderr, "call_counts: --workload %s: %s\n", workload.c_str(), e.what());
        return 1;
    }

    std::vector<std::unique_ptr<Workload>> synthetic = MakeWorkloads();
    for (auto& w : MakeStressWorkloads())
        synthetic.push_back(std::move(w));
    std::vector<Task> tasks;
    for (const auto& w : synthetic) {
        Task task{w->name + "/" + w->size, {}};
        if (!std::regex_search(task.name, wanted)) continue;
        AddCalls(*w, task.calls);
        tasks.push_back(std::move(task));
    }
    // The real texts' lengths only when the pattern could name one: drawing their patterns takes
    // most of a run under callgrind.
    const std::vector<RealSet> sets =
        workload.find("real_") != std::string::npos
            ? MakeRealSets(BuiltInTexts(), std::vector<std::size_t>{4096, 65536})
            : std::vector<RealSet>{};
    for (const RealSet& set : sets)
        for (const auto& w : set.byLength) {
            Task task{w->name + "/" + w->size, {}};
            if (!std::regex_search(task.name, wanted)) continue;
            AddCalls(*w, task.calls);
            tasks.push_back(std::move(task));
        }
    if (tasks.empty()) {
        std::fprintf(stderr, "call_counts: no workload's name holds a match of %s\n",
                     workload.c_str());
        return 1;
    }

    std::int64_t sink = 0;
    for (const Task& task : tasks)
        for (const RoutineEntry* entry : routines) {
            if (!Serves(*entry, task.calls)) {
                std::printf("%s %s: not served (pattern lengths %d to %d)\n", entry->name,
                            task.name.c_str(), entry->contract.minPatternLength,
                            entry->contract.maxPatternLength);
                continue;
            }
            const PreparedCalls run(*entry, task.calls);
            for (const SearchCall& call : run.Calls()) {
                const CheckedResult result = CheckedCall(*entry, call);
                if (result.got != result.expected) {
                    std::fprintf(stderr,
                                 "call_counts: wrong result from %s on %s: %d, expected %d\n",
                                 entry->name, task.name.c_str(), result.got, result.expected);
                    return 2;
                }
            }
            const std::string dumpName = std::string(entry->name) + " " + task.name + " " +
                                         std::to_string(run.Calls().size());
            sink += CountedCalls(*entry, run.Calls(), dumpName);
        }
    std::printf("checked: %zu workloads x %zu routines (%lld)\n", tasks.size(), routines.size(),
                static_cast<long long>(sink));
    return 0;
}
