// instrbench_compare A B: is B faster or slower than A, and by how much, on each workload.
//
// Rounds: each times A, B, B and A (or B, A, A, B) on one batch of calls, and a fixed probe of
// vector and multiply throughput, at a random place among them; every sample is about a million
// ticks of calls and follows an untimed, checked pass over them. A workload's figure is the
// median per-round ratio B / A, with a distribution-free 95 % interval (order statistics of the
// binomial). A round whose probe is well above the lowest probe any process saw ran on a
// contended host and is dropped. Each placement's rounds run on the next of the processors whose
// probe was near that floor, so no one processor's state decides a figure. The whole measurement
// runs in several child processes (this program again, with --child), each with a fresh address
// layout, and at each offset past a 64-byte line the routines were built at (compare/placement.hpp).
// A/A rounds are part of every report. Needs no Google Benchmark, so it runs in the 32-bit and the
// Windows builds.
#include "compare/placement.hpp"
#include "compare/probe_scan.hpp"
#include "corpus/workloads.hpp"
#include "platform/platform.hpp"
#include "routines/baseline.hpp"
#include "routines/routines.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Exit codes, also in the README.
enum : int {
    ExitDone = 0,        // measured; every verdict as printed
    ExitBadInput = 1,    // a usage error, a name not in the list, a pattern matching nothing
    ExitWrongResult = 2, // A or B returned a wrong result: nothing of it was timed
    ExitContended = 3,   // too few uncontended rounds within the limit: the figures are not trusted
    ExitSlower = 4,      // --fail-if-slower: B is slower than A by more than the given percentage
};

constexpr double SampleTicks = 1e6;
// Rounds tried per round wanted before a child gives up on a placement.
constexpr int RoundLimitFactor = 3;
// The processors each placement's rounds are shared out over, in each child.
constexpr int ProcessorStints = 3;

// The A/A check has half as many rounds: it only has to show the noise.
int AgainstItselfRounds(int rounds) {
    return std::max(3, (rounds + 1) / 2);
}

struct Options {
    std::string a, b;
    std::string workload; // regex; empty: the program's workload and the real-text summaries
    std::string json;
    std::vector<std::string> textFiles;
    double failIfSlower = -1; // per cent; below 0: no gate
    int rounds = 15;          // kept rounds per placement per process
    int processes = 5;
    int placements = 0; // 0: every placement built
    int child = -1;     // the child's index, in a child process
    // In a child: the probe's steps, the lowest probe the processes before it saw, the tasks to
    // measure (indices among the chosen ones; empty: all), and the milliseconds after which it
    // tries no more rounds than asked for (0: no such time).
    std::uint64_t probeSteps = 0, probeFloor = 0;
    std::vector<std::size_t> only;
    std::uint64_t deadline = 0;
    // A round whose probe took this many times the lowest probe of any process ran on a
    // contended host and is dropped.
    double contendedAbove = 1.15;
    bool stay = false; // every round on the processor the child started on
    // Seconds after which no round beyond those asked for is tried and no more processes are
    // started for workloads short of quiet rounds; the first processes share it evenly.
    double timeLimit = 60;
};

void Usage() {
    std::fprintf(stderr, "usage: instrbench_compare A B [--workload REGEX] [--json FILE] "
                         "[--fail-if-slower=PCT] [--text=FILE]... [--rounds=N] [--processes=N] "
                         "[--placements=N] [--contended-above=X] [--stay] [--time-limit=S]\n");
}

// --name=value or --name value; advances `i` past a separate value.
bool TakeValue(int argc, char** argv, int& i, const char* name, std::string& value) {
    const std::size_t length = std::strlen(name);
    const char* arg = argv[i];
    if (std::strncmp(arg, name, length) != 0) return false;
    if (arg[length] == '=') {
        value = arg + length + 1;
        return true;
    }
    if (arg[length] == '\0' && i + 1 < argc) {
        value = argv[++i];
        return true;
    }
    return false;
}

bool ParseCount(const std::string& text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || parsed < 1 || parsed > 100000) return false;
    value = static_cast<int>(parsed);
    return true;
}

// A number of `least` or more for `flag`; says what it takes (`what`) when `value` is not one.
bool ParseAtLeast(const char* flag, const std::string& value, double least, const char* what,
                  double& number) {
    char* end = nullptr;
    number = std::strtod(value.c_str(), &end);
    if (!value.empty() && *end == '\0' && number >= least) return true;
    std::fprintf(stderr, "instrbench_compare: %s takes %s, not '%s'\n", flag, what, value.c_str());
    return false;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        std::string value;
        const char* arg = argv[i];
        if (TakeValue(argc, argv, i, "--workload", value)) {
            options.workload = value;
        } else if (TakeValue(argc, argv, i, "--json", value)) {
            options.json = value;
        } else if (TakeValue(argc, argv, i, "--text", value)) {
            options.textFiles.push_back(value);
        } else if (TakeValue(argc, argv, i, "--fail-if-slower", value)) {
            if (!ParseAtLeast("--fail-if-slower", value, 0, "a percentage of 0 or more",
                              options.failIfSlower))
                return false;
        } else if (TakeValue(argc, argv, i, "--time-limit", value)) {
            if (!ParseAtLeast("--time-limit", value, 0, "seconds, 0 or more", options.timeLimit))
                return false;
        } else if (TakeValue(argc, argv, i, "--contended-above", value)) {
            if (!ParseAtLeast("--contended-above", value, 1, "a factor of 1 or more",
                              options.contendedAbove))
                return false;
        } else if (TakeValue(argc, argv, i, "--deadline", value)) {
            options.deadline = std::strtoull(value.c_str(), nullptr, 10);
        } else if (TakeValue(argc, argv, i, "--probe-steps", value) ||
                   TakeValue(argc, argv, i, "--probe-floor", value)) {
            char* end = nullptr;
            const unsigned long long parsed = std::strtoull(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || parsed == 0) {
                std::fprintf(stderr, "instrbench_compare: %.*s takes a count, not '%s'\n",
                             static_cast<int>(std::strcspn(arg, "=")), arg, value.c_str());
                return false;
            }
            const bool steps = std::strncmp(arg, "--probe-steps", 13) == 0;
            (steps ? options.probeSteps : options.probeFloor) = parsed;
        } else if (TakeValue(argc, argv, i, "--rounds", value) ||
                   TakeValue(argc, argv, i, "--processes", value) ||
                   TakeValue(argc, argv, i, "--placements", value) ||
                   TakeValue(argc, argv, i, "--child", value)) {
            const std::string flag(arg, std::strcspn(arg, "="));
            int count = 0;
            const bool child = flag == "--child";
            if (child ? (value != "0" && !ParseCount(value, count)) : !ParseCount(value, count)) {
                std::fprintf(stderr, "instrbench_compare: %s takes a count, not '%s'\n",
                             flag.c_str(), value.c_str());
                return false;
            }
            (flag == "--rounds"       ? options.rounds
             : flag == "--processes"  ? options.processes
             : flag == "--placements" ? options.placements
                                      : options.child) = count;
        } else if (TakeValue(argc, argv, i, "--only", value)) {
            std::istringstream indices(value);
            std::string index;
            while (std::getline(indices, index, ','))
                options.only.push_back(
                    static_cast<std::size_t>(std::strtoul(index.c_str(), nullptr, 10)));
        } else if (std::strcmp(arg, "--stay") == 0) {
            options.stay = true;
        } else if (arg[0] == '-' && arg[1] == '-') {
            std::fprintf(stderr, "instrbench_compare: unknown option %s\n", arg);
            return false;
        } else {
            names.push_back(arg);
        }
    }
    if (names.size() != 2) {
        std::fprintf(stderr, "instrbench_compare: give two routines, A and B\n");
        return false;
    }
    options.a = names[0];
    options.b = names[1];
    return true;
}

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

#if INSTRBENCH_COMPARE_SELFTEST
// A routine that is off by one, to show that a comparison with it fails and times nothing.
std::int32_t OffByOne(const SearchCall& call) {
    return FirstMatch(call) + 1;
}
const RoutineEntry WrongOnPurpose{"wrong_on_purpose", OffByOne, FirstMatch, ReadContract{}};
#endif

const RoutineEntry* FindEntry(std::string_view name) {
    for (const RoutineEntry& entry : MeasuredRoutines())
        if (name == entry.name) return &entry;
#if INSTRBENCH_COMPARE_SELFTEST
    if (name == WrongOnPurpose.name) return &WrongOnPurpose;
#endif
    return nullptr;
}

std::int32_t Landed(std::uintptr_t address) {
    return static_cast<std::int32_t>(address % 64);
}

// The entry named `name` with its placed copies, or a variant that only copies have (its model
// and contract the entry's that the copies name). False when neither exists.
bool FindRoutine(const std::string& name, Routine& routine) {
    routine.name = name;
    for (const PlacedCopy* copy : PlacedCopies()) {
        if (name != copy->name) continue;
        routine.entry = FindEntry(copy->entry);
        routine.placements.push_back({copy->search, copy->offset, Landed(copy->address)});
    }
    if (routine.placements.empty()) {
        routine.entry = FindEntry(name);
        if (routine.entry != nullptr) {
            const auto address = reinterpret_cast<std::uintptr_t>(routine.entry->search);
            routine.placements.push_back({routine.entry->search, -1, Landed(address)});
        }
    }
    return routine.entry != nullptr;
}

void ListNames() {
    std::fprintf(stderr, "the routines are:");
    for (const RoutineEntry& entry : MeasuredRoutines())
        std::fprintf(stderr, " %s", entry.name);
    std::string seen;
    for (const PlacedCopy* copy : PlacedCopies()) {
        if (FindEntry(copy->name) != nullptr ||
            seen.find(std::string(" ") + copy->name + " ") != std::string::npos)
            continue;
        seen += std::string(" ") + copy->name + " ";
        std::fprintf(stderr, " %s", copy->name);
    }
    std::fprintf(stderr, "\n");
}

// ---- the workloads ----

struct Task {
    std::string name;
    std::vector<SearchCall> calls; // prepared left null; each routine prepares its own
};

void AddCalls(const Workload& w, std::vector<SearchCall>& calls) {
    for (const char* pattern : w.patterns) {
        const auto length = static_cast<std::int32_t>(std::strlen(pattern));
        calls.push_back(SearchCall{w.text, pattern, length, 1, 0, nullptr});
    }
}

struct Catalogue {
    std::vector<std::unique_ptr<Workload>> synthetic;
    std::vector<RealSet> real;
    std::vector<Task> tasks;
    std::vector<bool> byDefault;
};

// Every workload by name: the benchmark's rows (Mainstr/sum, prose_rare16_end/4096, ...), each
// real-text length (real_dna_found16/65536) and each real-text set with all its lengths
// together (real_dna_found/65536). The defaults: the program's workload and the sets of 4 KiB
// and 64 KiB.
void MakeCatalogue(const std::vector<RealText>& texts, Catalogue& catalogue) {
    catalogue.synthetic = MakeWorkloads();
    catalogue.real = MakeRealSets(texts);
    for (const auto& w : catalogue.synthetic) {
        Task task{w->name + "/" + w->size, {}};
        AddCalls(*w, task.calls);
        catalogue.byDefault.push_back(task.name == "Mainstr/sum" || task.name == "Mainstr/sum_x");
        catalogue.tasks.push_back(std::move(task));
    }
    for (const RealSet& set : catalogue.real) {
        Task whole{set.name + "/" + set.size, {}};
        // Lengths taken in turn, so every batch of calls holds several of them.
        std::vector<std::vector<SearchCall>> byLength;
        for (const auto& w : set.byLength) {
            Task task{w->name + "/" + w->size, {}};
            AddCalls(*w, task.calls);
            byLength.push_back(task.calls);
            catalogue.byDefault.push_back(false);
            catalogue.tasks.push_back(std::move(task));
        }
        for (std::size_t k = 0; k < PatternsPerRow; ++k)
            for (const auto& calls : byLength)
                if (k < calls.size()) whole.calls.push_back(calls[k]);
        // The 1 MiB sets take about ten seconds each (a sample holds a call of every length):
        // named with --workload, not by default.
        catalogue.byDefault.push_back(set.size != "1048576");
        catalogue.tasks.push_back(std::move(whole));
    }
}

bool Serves(const RoutineEntry& entry, const SearchCall& call) {
    return call.patternLength >= entry.contract.minPatternLength &&
           call.patternLength <= entry.contract.maxPatternLength;
}

// One routine's calls of a task, prepared, with the results its model gives.
struct Prepared {
    std::vector<SearchCall> calls;
    std::vector<std::int32_t> expected;
    const RoutineEntry* entry;
    ~Prepared() {
        if (entry->release)
            for (const SearchCall& call : calls)
                entry->release(call.prepared);
    }
};

std::unique_ptr<Prepared> Prepare(const Routine& routine, const std::vector<SearchCall>& calls) {
    auto prepared = std::make_unique<Prepared>();
    prepared->entry = routine.entry;
    prepared->calls = calls;
    for (SearchCall& call : prepared->calls) {
        if (routine.entry->prepare)
            call.prepared = routine.entry->prepare(call.pattern, call.patternLength);
        if (routine.entry->reset) routine.entry->reset();
        prepared->expected.push_back(routine.entry->model(call));
    }
    return prepared;
}

// Every call at every placement against the model. Prints the first wrong one.
bool CheckAll(const Routine& routine, const Prepared& prepared, const std::string& task) {
    for (const Placed& placed : routine.placements) {
        for (std::size_t k = 0; k < prepared.calls.size(); ++k) {
            if (routine.entry->reset) routine.entry->reset();
            const std::int32_t got = placed.search(prepared.calls[k]);
            if (got != prepared.expected[k]) {
                std::fprintf(stderr,
                             "instrbench_compare: wrong result from %s on %s (pattern %zu): %d, "
                             "expected %d; it is not timed\n",
                             routine.name.c_str(), task.c_str(), k, got, prepared.expected[k]);
                return false;
            }
        }
    }
    return true;
}

// ---- one process's rounds ----

// Fixed work that competes for what the routines use: each step scans a 4 KiB buffer in the
// first-level cache with 16-byte loads, compares and byte masks, and advances eight independent
// multiply chains. On a shared host another guest's thread on the same core slowed the scan by up
// to 1.75 times where the chains moved 1.3 and a chain of dependent loads 1.15
// (tools/measure/host_states.sh): a probe of multiplies alone let rounds pass for quiet in which
// the vector units were shared.
volatile std::uint64_t ProbeSeed = 3;
volatile std::uint64_t ProbeSink = 0;
alignas(64) unsigned char ProbeBuffer[4096];
// Read through a volatile pointer: a compiler that sees the buffer stay zero scans nothing.
unsigned char* volatile ProbeBufferAddress = ProbeBuffer;

std::uint64_t RunProbe(std::uint64_t steps) {
    std::uint64_t x[8];
    for (int k = 0; k < 8; ++k)
        x[k] = ProbeSeed + static_cast<std::uint64_t>(k);
    const std::uint64_t first = ProbeSeed;
    const unsigned char* buffer = ProbeBufferAddress;
    std::uint64_t found = 0;
    for (std::uint64_t i = 0; i < steps; ++i) {
        // A byte that changes every step, so that no compiler scans once for all the steps.
        found += ScanForByte(buffer, static_cast<char>(first + i));
        for (int k = 0; k < 8; ++k)
            x[k] = x[k] * 0x9E3779B97F4A7C15ull + i;
    }
    std::uint64_t sum = found;
    for (int k = 0; k < 8; ++k)
        sum ^= x[k];
    return sum;
}

std::uint64_t TimeProbe(std::uint64_t steps) {
    const std::uint64_t t0 = ReadTimeStamp();
    ProbeSink = RunProbe(steps);
    return ReadTimeStamp() - t0;
}

// The probe's steps for about SampleTicks on this host as it is now.
std::uint64_t ProbeSteps() {
    std::uint64_t steps = 16;
    while (TimeProbe(steps) < SampleTicks / 4)
        steps *= 2;
    std::uint64_t best = ~std::uint64_t{0};
    for (int k = 0; k < 3; ++k)
        best = std::min(best, TimeProbe(steps));
    return std::max<std::uint64_t>(
        1, static_cast<std::uint64_t>(static_cast<double>(steps) * SampleTicks /
                                      static_cast<double>(best)));
}

// ---- where the rounds run ----

// The processors a child takes its rounds on, in turn: the next one for each stint and after
// each contended round. On a shared host a process goes through states that slow one routine
// and not another (string_view::find by up to 9 % while InstrQV stays) and keeps its state until
// it moves to another processor; so the figures of separate processes differed by up to 8 %.
// Rounds on several processors see several states. Moving before every round lost more rounds
// to contention than moving now and then. Only the processors whose probe is within
// `contendedAbove` of the lowest are taken; one whose round came out contended is left out
// until none is left, and then every processor is looked at again.
struct Processors {
    std::vector<std::int32_t> quiet;
    std::size_t next = 0;
};

void FindQuietProcessors(Processors& processors, std::uint64_t probeSteps, double contendedAbove,
                         std::uint64_t floor) {
    const std::int32_t count = ProcessorCount();
    std::vector<std::uint64_t> ticks(static_cast<std::size_t>(count), ~std::uint64_t{0});
    const std::uint64_t steps = std::max<std::uint64_t>(1, probeSteps / 4);
    for (std::int32_t k = 0; k < count; ++k) {
        if (!RunOnProcessor(k)) continue;
        for (int r = 0; r < 2; ++r)
            ticks[static_cast<std::size_t>(k)] =
                std::min(ticks[static_cast<std::size_t>(k)], TimeProbe(steps) * 4);
    }
    processors.quiet.clear();
    processors.next = 0;
    const std::uint64_t lowest = std::min(floor, *std::min_element(ticks.begin(), ticks.end()));
    for (std::int32_t k = 0; k < count; ++k)
        if (static_cast<double>(ticks[static_cast<std::size_t>(k)]) <=
            contendedAbove * static_cast<double>(lowest))
            processors.quiet.push_back(k);
    if (processors.quiet.empty()) RunOnAnyProcessor();
}

// A small generator for the shuffles: the same sequence in every run of one child.
struct Shuffle {
    std::uint64_t state;
    std::uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    template <typename T> void Apply(std::vector<T>& items) {
        for (std::size_t k = items.size(); k > 1; --k)
            std::swap(items[k - 1], items[Next() % k]);
    }
};

// The calls at `batch` (indices into the task's calls), timed as one, after an untimed, checked
// pass over its first `warm` calls. The predictor here learns a pass of 500 patterns on a 4 KiB
// text, so without the pass the first routine to run a batch is slower than the next by up to
// 20 %; with it every sample runs with the predictor trained on its calls alike. False when a
// result was wrong.
bool TimeBatch(const Placed& placed, const Prepared& prepared,
               const std::vector<std::uint32_t>& batch, std::size_t warm, std::uint64_t& ticks) {
    for (std::size_t j = 0; j < warm; ++j)
        if (placed.search(prepared.calls[batch[j]]) != prepared.expected[batch[j]]) return false;
    std::int64_t sum = 0, expected = 0;
    const std::uint64_t t0 = ReadTimeStamp();
    for (std::uint32_t k : batch)
        sum += placed.search(prepared.calls[k]);
    ticks = ReadTimeStamp() - t0;
    for (std::uint32_t k : batch)
        expected += prepared.expected[k];
    return sum == expected;
}

// One round: the probe, and the products of A's two samples and of the other's (B, or A again in
// the A/A rounds), in ticks squared.
struct Round {
    int self; // 1 in an A/A round
    int placement;
    std::uint64_t probe;
    double a, other;
};

// A child's measurement of one task: rounds at every placement until each has `rounds` kept ones
// (probe within options.contendedAbove of `probeFloor`, the lowest probe seen in this process or
// by the parent), or RoundLimitFactor times as many were tried. Prints one line per round for
// the parent: "round <A/A: 1, else 0> <placement> <probe> <A> <A> <other> <other>".
int MeasureTask(const Options& options, const Routine& a, const Routine& b, const Task& task,
                std::uint64_t probeSteps, std::uint64_t& probeFloor, Processors& processors,
                std::chrono::steady_clock::time_point deadline) {
    std::vector<SearchCall> calls;
    for (const SearchCall& call : task.calls)
        if (Serves(*a.entry, call) && Serves(*b.entry, call)) calls.push_back(call);
    const auto pa = Prepare(a, calls);
    const auto pb = Prepare(b, calls);
    const int placements = static_cast<int>(std::max(a.placements.size(), b.placements.size()));
    const int used = options.placements > 0 ? std::min(options.placements, placements) : placements;
    auto placedA = [&](int p) {
        return a.placements[std::min<std::size_t>(p, a.placements.size() - 1)];
    };
    auto placedB = [&](int p) {
        return b.placements[std::min<std::size_t>(p, b.placements.size() - 1)];
    };

    // Calls per sample: about SampleTicks of A, the same count for every sample of the task.
    const std::size_t n = calls.size();
    std::vector<std::uint32_t> batch;
    auto takeBatch = [&](std::size_t first, std::size_t count) {
        batch.clear();
        for (std::size_t j = 0; j < count; ++j)
            batch.push_back(static_cast<std::uint32_t>((first + j) % n));
    };
    std::size_t count = 1;
    for (;;) {
        std::uint64_t ticks = 0;
        takeBatch(0, count);
        if (!TimeBatch(placedA(0), *pa, batch, 1, ticks)) return ExitWrongResult;
        if (static_cast<double>(ticks) >= SampleTicks / 4 || count >= (1u << 24)) {
            count = std::max<std::size_t>(
                1,
                static_cast<std::size_t>(static_cast<double>(count) * SampleTicks /
                                         static_cast<double>(std::max<std::uint64_t>(ticks, 1))));
            break;
        }
        count *= 4;
    }
    // A set of lengths has its calls taken in turn by length: a sample holds every length at
    // least once, or its ratio would be one length's, and the median one of a mixture.
    std::vector<std::int32_t> lengths;
    for (const SearchCall& call : calls)
        if (std::find(lengths.begin(), lengths.end(), call.patternLength) == lengths.end())
            lengths.push_back(call.patternLength);
    count = std::max(count, lengths.size());
    std::printf("task %s %zu %zu\n", task.name.c_str(), calls.size(), count);

    // A round times A, the other, the other again and A again (or the other first: B A A B),
    // with the probe at any place among them, all on one batch of calls; its ratio is
    // sqrt(other x other / (A x A)), so whatever the second of two similar routines gains or
    // loses from the first cancels. The B/A rounds come first, then the A/A rounds apart from
    // them. Every placement runs the same sequence of batches, and so does every process.
    Shuffle shuffle{0x2545F4914F6CDD1Dull ^ static_cast<std::uint64_t>(options.child)};
    const std::size_t warm = std::min(count, n); // every distinct call of a batch, once
    bool enough = true;
    // The rounds move to the next quiet processor with each stint and after a contended round.
    std::int32_t processor = -1; // where the rounds run now; -1: where the system puts them
    auto moveOn = [&] {
        processor = -1;
        if (processors.quiet.empty()) return;
        processor = processors.quiet[processors.next++ % processors.quiet.size()];
        if (!RunOnProcessor(processor)) processor = -1;
    };
    // One round at placement p on batch `batchIndex`: the five samples into `ticks`.
    auto runRound = [&](int self, int p, int batchIndex, std::uint64_t(&ticks)[5]) {
        takeBatch(static_cast<std::size_t>(batchIndex) * count % n, count);
        // Slots: 0 the probe, 1 and 4 A, 2 and 3 the other; or A in the middle.
        std::vector<int> slots =
            shuffle.Next() % 2 ? std::vector<int>{1, 2, 3, 4} : std::vector<int>{2, 1, 4, 3};
        slots.insert(slots.begin() + static_cast<std::ptrdiff_t>(shuffle.Next() % 5), 0);
        for (int slot : slots) {
            // Each in its own order of the batch: the same work, in a sequence not just run.
            shuffle.Apply(batch);
            bool right = true;
            const bool other = slot == 2 || slot == 3;
            if (slot == 0)
                ticks[0] = TimeProbe(probeSteps);
            else if (other && !self)
                right = TimeBatch(placedB(p), *pb, batch, warm, ticks[slot]);
            else
                right = TimeBatch(placedA(p), *pa, batch, warm, ticks[slot]);
            if (!right) {
                std::fprintf(stderr, "instrbench_compare: wrong result from %s on %s in a round\n",
                             (other && !self ? b : a).name.c_str(), task.name.c_str());
                return false;
            }
        }
        return true;
    };
    for (int self = 0; self < 2; ++self) {
        const int wanted = self ? AgainstItselfRounds(options.rounds) : options.rounds;
        const int limit = RoundLimitFactor * wanted;
        std::vector<std::vector<Round>> rounds(static_cast<std::size_t>(used));
        std::vector<int> tried(static_cast<std::size_t>(used), 0);
        auto kept = [&](const std::vector<Round>& of) {
            const double floor = static_cast<double>(probeFloor);
            return static_cast<int>(std::count_if(of.begin(), of.end(), [&](const Round& x) {
                return static_cast<double>(x.probe) <= options.contendedAbove * floor;
            }));
        };
        // Each placement's rounds are shared out over ProcessorStints processors, and on each
        // processor every placement takes its share in turn, so that every placement sees the
        // same processors: the placement spread is then the placements', not the processors'.
        // A placement's rounds run in a row, after one that is not counted: the first samples
        // after a change of placement ran 25 % slower, however long the untimed pass. So after
        // a move to another processor.
        for (int stint = 1; stint <= ProcessorStints; ++stint) {
            moveOn();
            const int share = (wanted * stint + ProcessorStints - 1) / ProcessorStints;
            const int tries = (limit * stint + ProcessorStints - 1) / ProcessorStints;
            for (int p = 0; p < used; ++p) {
                auto& mine = rounds[static_cast<std::size_t>(p)];
                int& r = tried[static_cast<std::size_t>(p)];
                std::uint64_t ticks[5] = {};
                // Past the deadline a placement tries no more rounds than its share asks for.
                auto more = [&] {
                    return kept(mine) < share && r < tries &&
                           (r < share || std::chrono::steady_clock::now() < deadline);
                };
                if (more() && !runRound(self, p, r, ticks)) return ExitWrongResult;
                for (; more(); ++r) {
                    if (!runRound(self, p, r, ticks)) return ExitWrongResult;
                    const Round round{self, p, ticks[0],
                                      static_cast<double>(ticks[1]) * static_cast<double>(ticks[4]),
                                      static_cast<double>(ticks[2]) *
                                          static_cast<double>(ticks[3])};
                    probeFloor = std::min(probeFloor, round.probe);
                    mine.push_back(round);
                    std::printf("round %d %d %llu %llu %llu %llu %llu\n", self, p,
                                static_cast<unsigned long long>(ticks[0]),
                                static_cast<unsigned long long>(ticks[1]),
                                static_cast<unsigned long long>(ticks[4]),
                                static_cast<unsigned long long>(ticks[2]),
                                static_cast<unsigned long long>(ticks[3]));
                    if (static_cast<double>(round.probe) >
                            options.contendedAbove * static_cast<double>(probeFloor) &&
                        processor >= 0) {
                        auto& quiet = processors.quiet;
                        quiet.erase(std::remove(quiet.begin(), quiet.end(), processor),
                                    quiet.end());
                        if (quiet.empty())
                            FindQuietProcessors(processors, probeSteps, options.contendedAbove,
                                                probeFloor);
                        moveOn();
                        std::uint64_t uncounted[5] = {};
                        if (!runRound(self, p, r, uncounted)) return ExitWrongResult;
                    }
                }
            }
        }
        for (const auto& mine : rounds)
            enough = enough && kept(mine) >= wanted;
    }
    std::printf("end %s\n", enough ? "enough" : "contended");
    std::fflush(stdout);
    return ExitDone;
}

// ---- the parent: the figures over the processes ----

double Median(std::vector<double> values) {
    if (values.empty()) return std::nan("");
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The 95 % interval of the median of `values`: the order statistics j and n-1-j (0-based) with
// j the largest count for which P(Binomial(n, 1/2) < j) stays within 2.5 %.
void MedianInterval(std::vector<double> values, double& low, double& high) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0) {
        low = high = std::nan("");
        return;
    }
    double below = 0; // P(X < j)
    std::size_t j = 0;
    const double logHalf = static_cast<double>(n) * std::log(0.5);
    double logChoose = 0; // log C(n, j)
    while (j < n / 2) {
        const double next = below + std::exp(logChoose + logHalf);
        if (next > 0.025) break;
        below = next;
        logChoose += std::log(static_cast<double>(n - j)) - std::log(static_cast<double>(j + 1));
        ++j;
    }
    // With too few values even the extremes cover less than 95 %: they are the interval.
    const std::size_t lowIndex = j == 0 ? 0 : j - 1;
    low = values[lowIndex];
    high = values[n - 1 - lowIndex];
}

struct ProcessTask {
    std::vector<Round> rounds;
};

struct Figure {
    std::string workload, pair, verdict;
    double ratio, low, high, processLow, processHigh, placementSpread;
    std::size_t rounds, dropped;
};

// Per process: the median over placements (those with `fewest` kept rounds or more) of the
// per-placement median ratio; the figure is the median of those, with their range. The interval
// is over every kept round of every process. The placement spread is the range of the
// per-placement medians over all processes.
Figure MakeFigure(const std::string& workload, const std::string& pair,
                  const std::vector<ProcessTask>& processes, double contendedAbove,
                  std::uint64_t floor, bool againstItself, int placements, std::size_t fewest) {
    Figure f{workload, pair, "undecided", 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<double> processFigures, pooled;
    std::vector<std::vector<double>> byPlacement(static_cast<std::size_t>(placements));
    for (std::size_t k = 0; k < processes.size(); ++k) {
        std::vector<std::vector<double>> mine(static_cast<std::size_t>(placements));
        for (const Round& r : processes[k].rounds) {
            if (r.self != (againstItself ? 1 : 0)) continue;
            if (static_cast<double>(r.probe) > contendedAbove * static_cast<double>(floor)) {
                ++f.dropped;
                continue;
            }
            const double ratio = std::sqrt(r.other / r.a);
            mine[static_cast<std::size_t>(r.placement)].push_back(ratio);
            byPlacement[static_cast<std::size_t>(r.placement)].push_back(ratio);
            pooled.push_back(ratio);
        }
        // A placement with fewer than `fewest` kept rounds in a process (one that met a wave of
        // contention) says too little to set that process's figure; its rounds still count in
        // the interval.
        std::vector<double> medians;
        for (const auto& ratios : mine)
            if (!ratios.empty() && ratios.size() >= fewest) medians.push_back(Median(ratios));
        if (!medians.empty()) processFigures.push_back(Median(medians));
    }
    f.rounds = pooled.size();
    if (processFigures.empty()) return f;
    f.ratio = Median(processFigures);
    f.processLow = *std::min_element(processFigures.begin(), processFigures.end());
    f.processHigh = *std::max_element(processFigures.begin(), processFigures.end());
    // The interval of each placement's median over all its rounds, then the median of their
    // ends, so the interval goes with the figure (a median over placements).
    std::vector<double> placementMedians, lows, highs;
    for (const auto& ratios : byPlacement) {
        if (ratios.empty()) continue;
        placementMedians.push_back(Median(ratios));
        double low = 0, high = 0;
        MedianInterval(ratios, low, high);
        lows.push_back(low);
        highs.push_back(high);
    }
    f.low = Median(lows);
    f.high = Median(highs);
    f.placementSpread = *std::max_element(placementMedians.begin(), placementMedians.end()) -
                        *std::min_element(placementMedians.begin(), placementMedians.end());
    // Decided only when the interval leaves 1 out, every process agrees on the side, and the
    // difference is larger than what placement alone moves.
    const double difference = std::fabs(f.ratio - 1);
    if (difference > f.placementSpread) {
        if (f.low > 1 && f.processLow > 1) f.verdict = "slower";
        if (f.high < 1 && f.processHigh < 1) f.verdict = "faster";
    }
    return f;
}

std::string PlacementText(const Routine& routine) {
    std::string text;
    for (const Placed& placed : routine.placements) {
        if (!text.empty()) text += ' ';
        text += placed.offset < 0 ? "linked@" + std::to_string(placed.landed)
                                  : std::to_string(placed.landed);
    }
    return text;
}

std::string JsonText(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

bool WriteJson(const std::string& path, const Options& options,
               const std::vector<Figure>& figures) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    std::fprintf(file, "[\n");
    for (std::size_t k = 0; k < figures.size(); ++k) {
        const Figure& f = figures[k];
        const bool self = f.pair == "A/A";
        std::fprintf(file,
                     "  {\"workload\": %s, \"a\": %s, \"b\": %s, \"ratio\": %.5f, \"low\": %.5f, "
                     "\"high\": %.5f, \"verdict\": %s, \"process_low\": %.5f, \"process_high\": "
                     "%.5f, \"placement_spread\": %.5f, \"rounds\": %zu, \"dropped\": %zu}%s\n",
                     JsonText(f.workload).c_str(), JsonText(options.a).c_str(),
                     JsonText(self ? options.a : options.b).c_str(), f.ratio, f.low, f.high,
                     JsonText(f.verdict).c_str(), f.processLow, f.processHigh, f.placementSpread,
                     f.rounds, f.dropped, k + 1 < figures.size() ? "," : "");
    }
    std::fprintf(file, "]\n");
    return std::fclose(file) == 0;
}

// Reads one child's lines into `tasks`, one for each task it measured, in the order it measured
// them.
bool ParseChild(const std::string& output, std::vector<ProcessTask>& tasks) {
    std::istringstream lines(output);
    std::string line;
    int current = -1;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "task") {
            ++current;
            if (current >= static_cast<int>(tasks.size())) return false;
        } else if (kind == "round" && current >= 0) {
            Round r{};
            unsigned long long probe, a1, a2, other1, other2;
            fields >> r.self >> r.placement >> probe >> a1 >> a2 >> other1 >> other2;
            if (!fields) return false;
            r.probe = probe;
            r.a = static_cast<double>(a1) * static_cast<double>(a2);
            r.other = static_cast<double>(other1) * static_cast<double>(other2);
            tasks[static_cast<std::size_t>(current)].rounds.push_back(r);
        }
    }
    return current + 1 == static_cast<int>(tasks.size());
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return ExitBadInput;
    }
    Routine a, b;
    for (auto [name, routine] : {std::pair{&options.a, &a}, std::pair{&options.b, &b}}) {
        if (!FindRoutine(*name, *routine)) {
            std::fprintf(stderr, "instrbench_compare: no routine named '%s' in the list\n",
                         name->c_str());
            if (const char* why = WhyNotListed(name->c_str()))
                std::fprintf(stderr, "instrbench_compare: %s: %s\n", name->c_str(), why);
            ListNames();
            return ExitBadInput;
        }
    }
    std::vector<RealText> texts = BuiltInTexts();
    for (const std::string& path : options.textFiles) {
        RealText text;
        std::string error;
        if (!ReadTextFile(path, text, error)) {
            std::fprintf(stderr, "instrbench_compare: %s\n", error.c_str());
            return ExitBadInput;
        }
        texts.push_back(std::move(text));
    }

    // A child moves its heap by a different amount, on top of the system's own randomisation,
    // so the texts' page offsets differ between processes as well.
    const std::vector<char> shift(options.child > 0 ? static_cast<std::size_t>(options.child) * 4160
                                                    : 0);
    Catalogue catalogue;
    std::vector<const Task*> chosen;
    try {
        const std::regex pattern(options.workload, std::regex::ECMAScript);
        // Only the texts that some chosen workload draws on: drawing a text's patterns takes a
        // quarter of a second, in every process.
        if (!options.workload.empty()) {
            std::vector<RealText> needed;
            for (RealText& text : texts) {
                bool wanted = false;
                for (std::size_t size : RealTextSizes)
                    for (const char* kind : {"found", "absent"}) {
                        const std::string set = "real_" + text.name + "_" + kind;
                        const std::string at = "/" + std::to_string(size);
                        wanted = wanted || std::regex_search(set + at, pattern);
                        for (std::int32_t length : RealPatternLengths)
                            wanted = wanted ||
                                     std::regex_search(set + std::to_string(length) + at, pattern);
                    }
                if (wanted) needed.push_back(std::move(text));
            }
            texts = std::move(needed);
        }
        MakeCatalogue(texts, catalogue);
        for (std::size_t k = 0; k < catalogue.tasks.size(); ++k) {
            const bool wanted = options.workload.empty()
                                    ? catalogue.byDefault[k]
                                    : std::regex_search(catalogue.tasks[k].name, pattern);
            if (wanted) chosen.push_back(&catalogue.tasks[k]);
        }
    } catch (const std::regex_error& error) {
        std::fprintf(stderr,
                     "instrbench_compare: --workload '%s' is not a regular expression: %s\n",
                     options.workload.c_str(), error.what());
        return ExitBadInput;
    }
    if (chosen.empty()) {
        std::fprintf(stderr,
                     "instrbench_compare: no workload matches '%s'; the workloads are "
                     "named like Mainstr/sum, real_prose_found/65536, "
                     "real_dna_absent16/4096\n",
                     options.workload.c_str());
        return ExitBadInput;
    }
    // Drop what one of the two cannot be called on (a pattern length outside its contract).
    std::vector<const Task*> tasks;
    for (const Task* task : chosen) {
        const bool any = std::any_of(task->calls.begin(), task->calls.end(), [&](const auto& c) {
            return Serves(*a.entry, c) && Serves(*b.entry, c);
        });
        if (any)
            tasks.push_back(task);
        else if (options.child < 0)
            std::fprintf(stderr, "note: %s has no pattern length both routines take: left out\n",
                         task->name.c_str());
    }
    if (tasks.empty()) {
        std::fprintf(stderr,
                     "instrbench_compare: no chosen workload has a pattern both %s and "
                     "%s take\n",
                     options.a.c_str(), options.b.c_str());
        return ExitBadInput;
    }

    if (options.child >= 0) {
        RaisePriority();
        // The parent gives every child the same probe, so that their probes compare.
        const std::uint64_t steps = options.probeSteps > 0 ? options.probeSteps : ProbeSteps();
        std::uint64_t floor = options.probeFloor > 0 ? options.probeFloor : ~std::uint64_t{0};
        Processors processors;
        if (!options.stay) FindQuietProcessors(processors, steps, options.contendedAbove, floor);
        const auto deadline = options.deadline > 0 ? std::chrono::steady_clock::now() +
                                                         std::chrono::milliseconds(options.deadline)
                                                   : std::chrono::steady_clock::time_point::max();
        for (std::size_t t = 0; t < tasks.size(); ++t) {
            if (!options.only.empty() &&
                std::find(options.only.begin(), options.only.end(), t) == options.only.end())
                continue;
            const int code =
                MeasureTask(options, a, b, *tasks[t], steps, floor, processors, deadline);
            if (code != ExitDone) return code;
        }
        RunOnAnyProcessor();
        RestorePriority();
        return ExitDone;
    }

    // Checked once here, every call at every placement, before any child times anything.
    for (const Task* task : tasks) {
        std::vector<SearchCall> calls;
        for (const SearchCall& call : task->calls)
            if (Serves(*a.entry, call) && Serves(*b.entry, call)) calls.push_back(call);
        for (const Routine* routine : {&a, &b}) {
            const auto prepared = Prepare(*routine, calls);
            if (!CheckAll(*routine, *prepared, task->name)) return ExitWrongResult;
        }
    }

    const int placements = static_cast<int>(std::max(a.placements.size(), b.placements.size()));
    const int used = options.placements > 0 ? std::min(options.placements, placements) : placements;
    const std::string self = ProgramPath().empty() ? std::string(argv[0]) : ProgramPath();
    // Every task's rounds, one entry for each process that measured it.
    std::vector<std::vector<ProcessTask>> byTask(tasks.size());
    const std::uint64_t probeSteps = ProbeSteps();
    std::uint64_t probeFloor = ~std::uint64_t{0};
    const auto started = std::chrono::steady_clock::now();
    const auto limit = std::chrono::duration<double>(options.timeLimit);
    // Runs child k on the tasks `only` (indices into `tasks`), to try no more rounds than asked
    // for after `until`; false when it failed.
    auto runChild = [&](int k, const std::vector<std::size_t>& only,
                        std::chrono::steady_clock::time_point until, std::int32_t& code) {
        std::vector<std::string> arguments{self};
        for (int i = 1; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back("--child=" + std::to_string(k));
        arguments.push_back("--probe-steps=" + std::to_string(probeSteps));
        if (k > 0) arguments.push_back("--probe-floor=" + std::to_string(probeFloor));
        std::string list;
        for (std::size_t t : only)
            list += (list.empty() ? "" : ",") + std::to_string(t);
        if (only.size() < tasks.size()) arguments.push_back("--only=" + list);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        arguments.push_back("--deadline=" + std::to_string(std::max<long long>(1, left.count())));
        std::vector<const char*> pointers;
        for (const std::string& argument : arguments)
            pointers.push_back(argument.c_str());
        pointers.push_back(nullptr);
        std::string output;
        code = RunChild(pointers.data(), output);
        std::vector<ProcessTask> mine(only.size());
        if (code != ExitDone || !ParseChild(output, mine)) return false;
        for (std::size_t j = 0; j < only.size(); ++j) {
            for (const Round& r : mine[j].rounds)
                probeFloor = std::min(probeFloor, r.probe);
            byTask[only[j]].push_back(std::move(mine[j]));
        }
        return true;
    };
    // Contended: fewer than two thirds of the rounds asked for (of B/A or of A/A) had their probe
    // near the floor of all the processes.
    auto contendedTask = [&](std::size_t t) {
        for (int self = 0; self < 2; ++self) {
            const std::size_t wanted = static_cast<std::size_t>(
                (self ? AgainstItselfRounds(options.rounds) : options.rounds) * used *
                options.processes);
            std::size_t kept = 0;
            for (const ProcessTask& process : byTask[t])
                for (const Round& r : process.rounds)
                    kept += r.self == self &&
                            static_cast<double>(r.probe) <=
                                options.contendedAbove * static_cast<double>(probeFloor);
            if (3 * kept < 2 * wanted) return true;
        }
        return false;
    };
    std::vector<std::size_t> all(tasks.size());
    for (std::size_t t = 0; t < tasks.size(); ++t)
        all[t] = t;
    int children = 0, extra = 0;
    for (; children < options.processes; ++children) {
        // The first processes share the time limit evenly.
        const auto until =
            started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          limit * (children + 1) / options.processes);
        std::int32_t code = 0;
        if (!runChild(children, all, until, code)) {
            if (code == ExitWrongResult) return ExitWrongResult;
            std::fprintf(stderr, "instrbench_compare: measuring process %d failed (exit %d)\n",
                         children, code);
            return ExitBadInput;
        }
    }
    // Waves of contention on a shared host can leave a workload short of quiet rounds. More
    // processes measure just those workloads, up to as many again as asked for, started while
    // the run has taken less than its time limit; their rounds join the others.
    while (extra < options.processes && std::chrono::steady_clock::now() - started < limit) {
        std::vector<std::size_t> short_;
        for (std::size_t t = 0; t < tasks.size(); ++t)
            if (contendedTask(t)) short_.push_back(t);
        if (short_.empty()) break;
        std::int32_t code = 0;
        const auto until =
            started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
        if (!runChild(children, short_, until, code)) {
            if (code == ExitWrongResult) return ExitWrongResult;
            std::fprintf(stderr, "instrbench_compare: measuring process %d failed (exit %d)\n",
                         children, code);
            return ExitBadInput;
        }
        ++children;
        ++extra;
    }

    std::printf("instrbench_compare: B = %s against A = %s, ratio of ticks B / A (below 1: B is "
                "faster)\n",
                options.b.c_str(), options.a.c_str());
    std::string more;
    if (extra > 0)
        more = " (and " + std::to_string(extra) + " more for the workloads short of quiet rounds)";
    std::printf("%d processes%s, %d placements (%s at %s; %s at %s bytes past a 64-byte line), %d "
                "kept rounds each\n\n",
                options.processes, more.c_str(), used, options.a.c_str(), PlacementText(a).c_str(),
                options.b.c_str(), PlacementText(b).c_str(), options.rounds);
    std::printf("%-30s %-4s %7s %17s %17s %9s %7s  %s\n", "workload", "pair", "ratio",
                "95% interval", "processes", "placement", "rounds", "verdict");
    std::vector<Figure> figures;
    bool contended = false, tooSlow = false;
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        const std::vector<ProcessTask>& processes = byTask[t];
        Figure pair[2];
        const bool taskContended = contendedTask(t);
        for (bool againstItself : {false, true})
            pair[againstItself ? 1 : 0] = MakeFigure(
                tasks[t]->name, againstItself ? "A/A" : "B/A", processes, options.contendedAbove,
                probeFloor, againstItself, used,
                static_cast<std::size_t>(std::min(
                    3, againstItself ? AgainstItselfRounds(options.rounds) : options.rounds)));
        contended = contended || taskContended;
        for (bool againstItself : {false, true}) {
            Figure& f = pair[againstItself ? 1 : 0];
            if (taskContended) f.verdict = "contended";
            std::printf("%-30s %-4s %7.4f %8.4f-%-8.4f %8.4f-%-8.4f %9.4f %7zu  %s\n",
                        againstItself ? "" : f.workload.c_str(), f.pair.c_str(), f.ratio, f.low,
                        f.high, f.processLow, f.processHigh, f.placementSpread, f.rounds,
                        f.verdict.c_str());
            if (!againstItself && options.failIfSlower >= 0 && f.verdict == "slower" &&
                f.ratio > 1 + options.failIfSlower / 100)
                tooSlow = true;
            figures.push_back(f);
        }
    }
    std::printf("\nverdict: slower or faster when the interval leaves 1 out, every process agrees "
                "and the difference exceeds the placement spread; otherwise undecided\n");
    if (contended)
        std::printf("the host was contended: fewer than two thirds of the rounds asked for had "
                    "their probe within %.2f of the lowest; the figures marked so are not to be "
                    "trusted\n",
                    options.contendedAbove);
    if (!options.json.empty() && !WriteJson(options.json, options, figures)) {
        std::fprintf(stderr, "instrbench_compare: cannot write %s\n", options.json.c_str());
        return ExitBadInput;
    }
    if (tooSlow) {
        std::printf("%s is slower than %s by more than %g %% on a workload\n", options.b.c_str(),
                    options.a.c_str(), options.failIfSlower);
        return ExitSlower;
    }
    return contended ? ExitContended : ExitDone;
}
