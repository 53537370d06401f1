// The routines A and B, found with their placed copies; the workloads they are timed on; their
// check against the model; and one process's rounds of them, printed for the parent.
#pragma once

#include "compare/options.hpp"
#include "corpus/workloads.hpp"
#include "routines/routines.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- the routines: a list entry, and where its copies sit ----

struct Placed {
    std::int32_t (*search)(const SearchCall& call);
    std::int32_t offset; // compiled for; -1 for the routine as linked
    std::int32_t landed; // address modulo 64, as measured
};

struct Routine {
    std::string name;
    const RoutineEntry* entry = nullptr; // model, contract, prepare, reset
    std::vector<Placed> placements;
};

// A and B as options.a and options.b name them. False, having said so and listed the names,
// when one is in the list neither as an entry nor as a placed copy.
bool FindRoutines(const Options& options, Routine& a, Routine& b);

// The placements the rounds run at: every one built, or the first --placements of them.
int PlacementsUsed(const Options& options, const Routine& a, const Routine& b);

// When --placements asks for more placements than were built, the note that says how many are
// used ("--placements=8: InstrQV has 4 placements built; using 4"); otherwise empty.
std::string PlacementsNote(const Options& options, const Routine& a, const Routine& b);

// ---- the workloads ----

struct Task {
    std::string name;
    std::vector<SearchCall> calls; // prepared left null; each routine prepares its own
};

struct Catalogue {
    std::vector<std::unique_ptr<Workload>> synthetic;
    std::vector<RealSet> real;
    std::vector<Task> tasks;
    std::vector<bool> byDefault;
};

// The built-in texts and those of --text. False, having said why, when a file does not read.
bool ReadTexts(const Options& options, std::vector<RealText>& texts);

// The catalogue of the workloads over `texts` (only those that --workload draws on are kept),
// and in `chosen` those it names, or the defaults. False, having said why, when --workload is
// not a regular expression or names no workload.
bool ChooseWorkloads(const Options& options, std::vector<RealText>& texts, Catalogue& catalogue,
                     std::vector<const Task*>& chosen);

// The chosen tasks with a pattern length both A and B take; the parent names those left out.
// False, having said so, when none is left.
bool KeepTasksBothServe(const Options& options, const Routine& a, const Routine& b,
                        const std::vector<const Task*>& chosen, std::vector<const Task*>& tasks);

// ---- the check and the rounds ----

// Every call of every task at every placement of A and B against the model, before anything is
// timed. False, having printed the first wrong one.
bool CheckTasks(const Routine& a, const Routine& b, const std::vector<const Task*>& tasks);

// A child's measurement: the rounds of each of `tasks` that --only names (all without it), their
// lines printed for the parent (compare/protocol.hpp). ExitDone, or ExitWrongResult when a result
// was wrong.
int MeasureTasks(const Options& options, const Routine& a, const Routine& b,
                 const std::vector<const Task*>& tasks);
