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
// layout, and at each offset past a 64-byte line the routines were built at
// (compare/placement.hpp). A/A rounds are part of every report. Needs no Google Benchmark, so it
// runs in the 32-bit and the Windows builds.
//
// The parts, in the order a run goes through them: options.hpp (the command line and the exit
// codes), rounds.hpp (the routines, the workloads, the check and one process's rounds), probe.hpp
// (the host probe), protocol.hpp (the lines a child prints for the parent), processes.hpp (the
// children the parent starts), statistics.hpp (the figures) and report.hpp (the table and JSON).
#include "compare/options.hpp"
#include "compare/processes.hpp"
#include "compare/report.hpp"
#include "compare/rounds.hpp"
#include "compare/statistics.hpp"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return ExitBadInput;
    }
    if (options.help) {
        Help();
        return ExitDone;
    }
    // A width other than native starts this program again under glibc's masks, before anything
    // else is done; the measuring processes inherit them.
    std::string peerWidth;
    if (!RunPeersAt(options.peerWidth, argv, "instrbench_compare", peerWidth)) return ExitBadInput;
    // The JSON file is tried by the parent before anything is measured: found unwritable only at
    // the end, a run had spent its whole time limit for nothing.
    if (std::string why;
        options.child < 0 && !options.json.empty() && !CanWriteJson(options.json, why)) {
        std::fprintf(stderr, "instrbench_compare: --json: cannot write %s: %s\n",
                     options.json.c_str(), why.c_str());
        return ExitBadInput;
    }
    Routine a, b;
    std::vector<RealText> texts;
    if (!FindRoutines(options, a, b) || !ReadTexts(options, texts)) return ExitBadInput;
    if (const std::string note = PlacementsNote(options, a, b); options.child < 0 && !note.empty())
        std::fprintf(stderr, "instrbench_compare: %s\n", note.c_str());

    // A child moves its heap by a different amount, on top of the system's own randomisation,
    // so the texts' page offsets differ between processes as well.
    const std::vector<char> shift(options.child > 0 ? static_cast<std::size_t>(options.child) * 4160
                                                    : 0);
    Catalogue catalogue;
    std::vector<const Task*> chosen, tasks;
    if (!ChooseWorkloads(options, texts, catalogue, chosen) ||
        !KeepTasksBothServe(options, a, b, chosen, tasks))
        return ExitBadInput;

    // A child measures and prints its rounds; the parent checks every call at every placement
    // before any child times anything, starts the children and reports on their rounds.
    if (options.child >= 0) return MeasureTasks(options, a, b, tasks);
    const auto ready = std::chrono::steady_clock::now() - options.read;
    if (!CheckTasks(a, b, tasks)) return ExitWrongResult;
    Measurement measurement;
    if (const int code = MeasureInProcesses(argc, argv, options, a, b, tasks, ready, measurement);
        code != ExitDone)
        return code;
    const std::vector<Figure> figures = MakeFigures(options, tasks, measurement);
    const std::vector<MachineField> context = ReportContext(options, peerWidth);
    PrintTable(options, a, b, measurement, figures, context);
    if (!options.json.empty() && !WriteJson(options.json, options, figures, context)) {
        std::fprintf(stderr, "instrbench_compare: cannot write %s\n", options.json.c_str());
        return ExitBadInput;
    }
    // The gate names every workload that tripped it or that it could not decide on.
    std::vector<std::string> gate;
    if (Gate(options, figures, gate) != ExitDone) {
        for (const std::string& line : gate)
            std::printf("%s\n", line.c_str());
        return ExitSlower;
    }
    return AnyContended(figures) ? ExitContended : ExitDone;
}
