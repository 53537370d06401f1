// The report: the table on standard output and the JSON file.
#include "compare/report.hpp"

#include <cstdio>

namespace {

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

} // namespace

void PrintTable(const Options& options, const Routine& a, const Routine& b,
                const Measurement& measurement, const std::vector<Figure>& figures) {
    std::printf("instrbench_compare: B = %s against A = %s, ratio of ticks B / A (below 1: B is "
                "faster)\n",
                options.b.c_str(), options.a.c_str());
    std::string more;
    if (measurement.extra > 0)
        more = " (and " + std::to_string(measurement.extra) +
               " more for the workloads short of quiet rounds)";
    std::printf("%d processes%s, %d placements (%s at %s; %s at %s bytes past a 64-byte line), %d "
                "kept rounds each\n\n",
                options.processes, more.c_str(), measurement.placements, options.a.c_str(),
                PlacementText(a).c_str(), options.b.c_str(), PlacementText(b).c_str(),
                options.rounds);
    std::printf("%-30s %-4s %7s %17s %17s %9s %7s  %s\n", "workload", "pair", "ratio",
                "95% interval", "processes", "placement", "rounds", "verdict");
    for (const Figure& f : figures) {
        const bool againstItself = f.pair == "A/A";
        std::printf("%-30s %-4s %7.4f %8.4f-%-8.4f %8.4f-%-8.4f %9.4f %7zu  %s\n",
                    againstItself ? "" : f.workload.c_str(), f.pair.c_str(), f.ratio, f.low, f.high,
                    f.processLow, f.processHigh, f.placementSpread, f.rounds, f.verdict.c_str());
    }
    std::printf("\nverdict: slower or faster when the interval leaves 1 out, every process agrees "
                "and the difference exceeds the placement spread; otherwise undecided\n");
    if (AnyContended(figures))
        std::printf("the host was contended: fewer than two thirds of the rounds asked for had "
                    "their probe within %.2f of the lowest; the figures marked so are not to be "
                    "trusted\n",
                    options.contendedAbove);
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
