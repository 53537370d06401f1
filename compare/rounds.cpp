// The routines found and placed, the workloads, the check against the model, and the rounds a
// measuring child takes of them.
#include "compare/rounds.hpp"

#include "compare/placement.hpp"
#include "compare/probe.hpp"
#include "compare/protocol.hpp"
#include "platform/platform.hpp"
#include "routines/baseline.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string_view>

// ---- the routines: a list entry, and where its copies sit ----

namespace {

#if INSTRBENCH_COMPARE_SELFTEST
// A routine that is off by one, to show that a comparison with it fails and times nothing.
std::int32_t OffByOne(const SearchCall& call) {
    return FirstMatch(call) + 1;
}
const RoutineEntry WrongOnPurpose{"wrong_on_purpose", OffByOne, FirstMatch, ReadContract{}};
// One that is right in the parent's check and off by one in a measuring child: only the check
// of the timed samples' results can see it.
bool Measuring = false;
std::int32_t WrongWhenTimed(const SearchCall& call) {
    return FirstMatch(call) + (Measuring ? 1 : 0);
}
const RoutineEntry WrongInRounds{"wrong_in_rounds", WrongWhenTimed, FirstMatch, ReadContract{}};
#endif

const RoutineEntry* FindEntry(std::string_view name) {
    for (const RoutineEntry& entry : MeasuredRoutines())
        if (name == entry.name) return &entry;
#if INSTRBENCH_COMPARE_SELFTEST
    if (name == WrongOnPurpose.name) return &WrongOnPurpose;
    if (name == WrongInRounds.name) return &WrongInRounds;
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

} // namespace

bool FindRoutines(const Options& options, Routine& a, Routine& b) {
    for (auto [name, routine] : {std::pair{&options.a, &a}, std::pair{&options.b, &b}}) {
        if (!FindRoutine(*name, *routine)) {
            std::fprintf(stderr, "instrbench_compare: no routine named '%s' in the list\n",
                         name->c_str());
            if (const char* why = WhyNotListed(name->c_str()))
                std::fprintf(stderr, "instrbench_compare: %s: %s\n", name->c_str(), why);
            ListNames();
            return false;
        }
    }
    return true;
}

int PlacementsUsed(const Options& options, const Routine& a, const Routine& b) {
    const int placements = static_cast<int>(std::max(a.placements.size(), b.placements.size()));
    return options.placements > 0 ? std::min(options.placements, placements) : placements;
}

std::string PlacementsNote(const Options& options, const Routine& a, const Routine& b) {
    const int used = PlacementsUsed(options, a, b);
    if (options.placements <= used) return "";
    // The routine that has them, or both when they have as many.
    const std::size_t built = static_cast<std::size_t>(used);
    const std::string who = a.placements.size() == b.placements.size() && a.name != b.name
                                ? a.name + " and " + b.name + " have"
                                : (a.placements.size() == built ? a.name : b.name) + " has";
    return "--placements=" + std::to_string(options.placements) + ": " + who + " " +
           std::to_string(used) + (used == 1 ? " placement" : " placements") + " built; using " +
           std::to_string(used);
}

// ---- the workloads ----

namespace {

void AddCalls(const Workload& w, std::vector<SearchCall>& calls) {
    for (const char* pattern : w.patterns) {
        const auto length = static_cast<std::int32_t>(std::strlen(pattern));
        calls.push_back(SearchCall{w.text, pattern, length, 1, 0, nullptr});
    }
}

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

} // namespace

bool ReadTexts(const Options& options, std::vector<RealText>& texts) {
    texts = BuiltInTexts();
    for (const std::string& path : options.textFiles) {
        RealText text;
        std::string error;
        // The notes on what a file leaves out come from the parent alone, not every child.
        if (!ReadTextFile(path, text, error, options.child < 0 ? stderr : nullptr)) {
            std::fprintf(stderr, "instrbench_compare: --text: %s\n", error.c_str());
            return false;
        }
        texts.push_back(std::move(text));
    }
    return true;
}

bool ChooseWorkloads(const Options& options, std::vector<RealText>& texts, Catalogue& catalogue,
                     std::vector<const Task*>& chosen) {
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
                        // Not "/" + ...: GCC 12 warns of a false overlap in it.
                        const std::string at = std::string("/").append(std::to_string(size));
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
        return false;
    }
    if (chosen.empty()) {
        std::fprintf(stderr,
                     "instrbench_compare: no workload matches '%s'; the workloads are "
                     "named like Mainstr/sum, real_prose_found/65536, "
                     "real_dna_absent16/4096\n",
                     options.workload.c_str());
        return false;
    }
    return true;
}

bool KeepTasksBothServe(const Options& options, const Routine& a, const Routine& b,
                        const std::vector<const Task*>& chosen, std::vector<const Task*>& tasks) {
    // Drop what one of the two cannot be called on (a pattern length outside its contract).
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
        return false;
    }
    return true;
}

// ---- the check against the model ----

namespace {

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

} // namespace

bool CheckTasks(const Routine& a, const Routine& b, const std::vector<const Task*>& tasks) {
    for (const Task* task : tasks) {
        std::vector<SearchCall> calls;
        for (const SearchCall& call : task->calls)
            if (Serves(*a.entry, call) && Serves(*b.entry, call)) calls.push_back(call);
        for (const Routine* routine : {&a, &b}) {
            const auto prepared = Prepare(*routine, calls);
            if (!CheckAll(*routine, *prepared, task->name)) return false;
        }
    }
    return true;
}

// ---- one process's rounds ----

namespace {

// Rounds tried per round wanted before a child gives up on a placement.
constexpr int RoundLimitFactor = 3;
// The processors each placement's rounds are shared out over, in each child.
constexpr int ProcessorStints = 3;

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

// A child's measurement of one task: rounds at every placement until each has `rounds` kept ones
// (probe within options.contendedAbove of `probeFloor`, the lowest probe seen in this process or
// by the parent), or RoundLimitFactor times as many were tried; after `deadline` no more than
// asked for are tried, and after `stop` none. Prints its lines for the parent: the task's, one
// per round, whether the stop cut them short, and its end (compare/protocol.hpp).
int MeasureTask(const Options& options, const Routine& a, const Routine& b, const Task& task,
                std::uint64_t probeSteps, std::uint64_t& probeFloor, Processors& processors,
                std::chrono::steady_clock::time_point deadline,
                std::chrono::steady_clock::time_point stop) {
    std::vector<SearchCall> calls;
    for (const SearchCall& call : task.calls)
        if (Serves(*a.entry, call) && Serves(*b.entry, call)) calls.push_back(call);
    // Past the stop the task is not prepared or its batch sized: it would run no round, and on
    // a default comparison that took 0.3 s over every workload past the stop.
    if (std::chrono::steady_clock::now() >= stop) {
        std::fputs(TaskLine(task.name, calls.size(), 0).c_str(), stdout);
        std::fputs(StoppedLine().c_str(), stdout);
        std::fputs(EndLine(false).c_str(), stdout);
        std::fflush(stdout);
        return ExitDone;
    }
    const auto pa = Prepare(a, calls);
    const auto pb = Prepare(b, calls);
    const int used = PlacementsUsed(options, a, b);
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
    std::fputs(TaskLine(task.name, calls.size(), count).c_str(), stdout);

    // A round times A, the other, the other again and A again (or the other first: B A A B),
    // with the probe at any place among them, all on one batch of calls; its ratio is
    // sqrt(other x other / (A x A)), so whatever the second of two similar routines gains or
    // loses from the first cancels. The B/A rounds come first, then the A/A rounds apart from
    // them. Every placement runs the same sequence of batches, and so does every process.
    Shuffle shuffle{0x2545F4914F6CDD1Dull ^ static_cast<std::uint64_t>(options.child)};
    const std::size_t warm = std::min(count, n); // every distinct call of a batch, once
    bool enough = true;
    bool stopped = false; // the stop came while rounds were still wanted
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
                // Past the deadline a placement tries no more rounds than its share asks for;
                // past the stop it starts none.
                auto more = [&] {
                    const auto now = std::chrono::steady_clock::now();
                    if (kept(mine) >= share || r >= tries || (r >= share && now >= deadline))
                        return false;
                    stopped = stopped || now >= stop;
                    return now < stop;
                };
                if (more() && !runRound(self, p, r, ticks)) return ExitWrongResult;
                for (; more(); ++r) {
                    if (!runRound(self, p, r, ticks)) return ExitWrongResult;
                    const Round round = MakeRound(self, p, ticks);
                    probeFloor = std::min(probeFloor, round.probe);
                    mine.push_back(round);
                    std::fputs(RoundLine(self, p, ticks).c_str(), stdout);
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
    if (stopped) std::fputs(StoppedLine().c_str(), stdout);
    std::fputs(EndLine(enough).c_str(), stdout);
    std::fflush(stdout);
    return ExitDone;
}

} // namespace

int MeasureTasks(const Options& options, const Routine& a, const Routine& b,
                 const std::vector<const Task*>& tasks) {
#if INSTRBENCH_COMPARE_SELFTEST
    Measuring = true;
#endif
    RaisePriority();
    // The parent gives every child the same probe, so that their probes compare.
    const std::uint64_t steps = options.probeSteps > 0 ? options.probeSteps : ProbeSteps();
    std::uint64_t floor = options.probeFloor > 0 ? options.probeFloor : ~std::uint64_t{0};
    Processors processors;
    if (!options.stay) FindQuietProcessors(processors, steps, options.contendedAbove, floor);
    const auto read = options.read;
    const auto deadline = options.deadline > 0 ? read + std::chrono::milliseconds(options.deadline)
                                               : std::chrono::steady_clock::time_point::max();
    const auto stop = options.stop > 0 ? read + std::chrono::milliseconds(options.stop)
                                       : std::chrono::steady_clock::time_point::max();
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        if (!options.only.empty() &&
            std::find(options.only.begin(), options.only.end(), t) == options.only.end())
            continue;
        const int code =
            MeasureTask(options, a, b, *tasks[t], steps, floor, processors, deadline, stop);
        if (code != ExitDone) return code;
    }
    RunOnAnyProcessor();
    RestorePriority();
    return ExitDone;
}
