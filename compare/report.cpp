// The report: the table on standard output and the JSON file.
#include "compare/report.hpp"

#include "routines/baseline.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// Turns the finished figures of a comparison into text for people and JSON for programs.
// ReportContext gathers the machine, revision and peer-width fields into one ordered list, and
// PrintTable and WriteJson both take that list with the same figures, so the two outputs describe
// the same run. The helpers above them shape placements, revisions, JSON strings and JSON numbers.
// CanWriteJson only tries the path, while WriteJson opens it anew and replaces what it held. No
// state is kept in memory between the calls.
std::string PlacementText(const Routine& routine) {
    std::string text;
    for (const Placed& placed : routine.placements) {
        if (!text.empty()) text += ' ';
        // FindRoutine gives a routine without placed copies a single entry of offset -1, so a
        // function at address 4176 prints as "linked@16" (4176 % 64). Copies that landed at 0 and
        // 16 print as "0 16".
        text += placed.offset < 0 ? "linked@" + std::to_string(placed.landed)
                                  : std::to_string(placed.landed);
    }
    return text;
}

// The surrounding quotes are part of the result, so callers print it with a bare %s. Bytes from
// 0x80 up pass through unchanged.
std::string JsonText(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        // Only the backslash is added here; the character itself follows at the end of the loop,
        // so a"b becomes a\"b.
        if (c == '"' || c == '\\') quoted += '\\';
        // A brand string or a flag could hold a control byte; JSON takes none of them raw.
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            quoted += escaped;
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

// The revision a side's code comes from.
std::string SideRevision(const std::string& name) {
    // The last '@' splits the name, so an earlier one stays part of the routine's name.
    const std::size_t at = name.rfind('@');
    if (at != std::string::npos) {
        const std::string revision = name.substr(at + 1);
        const char* const commit = BaselineCommit(revision.c_str());
        // A null commit falls through to the text for this build, as a name without '@' does.
        if (commit) return revision + " = " + commit;
    }
    return "this build, " + ThisBuild().revision;
}

// Five decimals are kept, so 1.0 / 3 is written as 0.33333.
std::string JsonNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", value);
    return text;
}

} // namespace

std::vector<MachineField> ReportContext(const Options& options, const std::string& peerWidth) {
    // The order of the fields is the order in which both outputs show them: the machine first,
    // then the two revisions and the width.
    std::vector<MachineField> context = MachineFields(ReadMachineFacts());
    context.emplace_back("revision_a", SideRevision(options.a));
    context.emplace_back("revision_b", SideRevision(options.b));
    context.emplace_back("peer_width", peerWidth);
    return context;
}

void PrintTable(const Options& options, const Routine& a, const Routine& b,
                const Measurement& measurement, const std::vector<Figure>& figures,
                const std::vector<MachineField>& context) {
    std::printf("instrbench_compare: B = %s against A = %s, ratio of ticks B / A (below 1: B is "
                "faster)\n",
                options.b.c_str(), options.a.c_str());
    // Stays empty when only the processes asked for ran. With 10 asked for and 4 more, the line
    // starts "14 processes (10 and 4 more within". The extra ones get parentheses of their own and
    // are not added to that total.
    std::string more;
    if (measurement.more > 0)
        more = " (" + std::to_string(options.processes) + " and " +
               std::to_string(measurement.more) +
               " more within a third of the time limit, or while fewer than " +
               std::to_string(WantedFigures) + " had a figure)";
    if (measurement.extra > 0)
        more += " (and " + std::to_string(measurement.extra) +
                " more for the workloads short of quiet rounds)";
    std::printf("%d processes%s, %d placements (%s at %s; %s at %s bytes past a 64-byte line), %d "
                "kept rounds each\n",
                options.processes + measurement.more, more.c_str(), measurement.placements,
                options.a.c_str(), PlacementText(a).c_str(), options.b.c_str(),
                PlacementText(b).c_str(), options.rounds);
    // The machine above the table, so a report pasted alone still says where it was made.
    for (const auto& [key, text] : context)
        std::printf("%s: %s\n", key.c_str(), text.c_str());
    std::printf("\n");
    std::printf("%-30s %-4s %7s %17s %17s %17s %7s  %s\n", "workload", "pair", "ratio",
                "95% interval", "processes", "placements", "rounds", "verdict");
    for (const Figure& f : figures) {
        // An A/A row leaves its name blank and so reads as a continuation of the row above; this
        // relies on the figures' order.
        const char* workload = f.pair == "A/A" ? "" : f.workload.c_str();
        if (!f.measured) {
            const std::string reason = "n/a (" + f.reason + ")";
            // The reason spans the ratio and the three ranges: 7 + 3 * 17 and the 3 spaces between
            // them make 61, which keeps rounds and verdict in their columns. A changed column
            // width has to be changed here too.
            std::printf("%-30s %-4s %-61s %7zu  %s\n", workload, f.pair.c_str(), reason.c_str(),
                        f.rounds, f.verdict.c_str());
            continue;
        }
        // A range no process or placement had rounds enough for is n/a, not 0.
        auto range = [](bool has, double low, double high) {
            // The text starts as the fallback and is overwritten only when there is a range. 8 + 1
            // + 8 characters fill the 17 of the column.
            char text[40] = "      n/a";
            if (has) std::snprintf(text, sizeof text, "%8.4f-%-8.4f", low, high);
            return std::string(text);
        };
        std::printf("%-30s %-4s %7.4f %8.4f-%-8.4f %-17s %-17s %7zu  %s\n", workload,
                    f.pair.c_str(), f.ratio, f.low, f.high,
                    range(f.hasProcesses, f.processLow, f.processHigh).c_str(),
                    range(f.hasPlacements, f.placementLow, f.placementHigh).c_str(), f.rounds,
                    f.verdict.c_str());
    }
    std::printf("\nverdict: slower or faster when the 99 %% interval of the median of the "
                "processes' figures (\"processes\"; with 10 or fewer, their range) lies beyond "
                "1 +- %.1f %% on one side and every placement's median on that side of 1 (with "
                "fewer than 8 processes, its interval); otherwise undecided. The figure and its "
                "interval are over every kept round; \"placements\" is the range of the "
                "placements' medians\n",
                100 * SmallestChange);
    // A second pass adds a line on size for each decided figure; undecided ones get none. In an
    // A/A pair both sides are A, hence the different name.
    for (const Figure& f : figures) {
        if (f.verdict != "slower" && f.verdict != "faster") continue;
        const std::string who = f.pair == "A/A" ? options.a + " (against itself)" : options.b;
        std::printf("%s\n", SizeLine(f, who).c_str());
    }
    // The factor printed is the one MeasureTask keeps rounds by: at 1.05 and a lowest probe of
    // 1000 ticks, a probe of 1050 still counts.
    if (AnyContended(figures))
        std::printf("the host was contended: fewer than two thirds of the rounds asked for had "
                    "their probe within %.2f of the lowest; the figures marked so are not to be "
                    "trusted\n",
                    options.contendedAbove);
    // What the time limit cut: of the rounds asked for, or of the processes after them.
    if (const std::string line = TimeLimitLine(options, measurement); !line.empty())
        std::printf("%s\n", line.c_str());
}

bool CanWriteJson(const std::string& path, std::string& why) {
    // The name itself, not what a link names: a link is never taken away.
    std::error_code unknown;
    // Must come before the opening, which creates a missing file. An error other than "not found"
    // leaves this false, so nothing is removed then.
    const bool absent = std::filesystem::symlink_status(path, unknown).type() ==
                        std::filesystem::file_type::not_found;
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr) {
        // errno is read at once, before another library call can change it.
        why = std::error_code(errno, std::generic_category()).message();
        return false;
    }
    std::fclose(file);
    if (absent) std::remove(path.c_str());
    return true;
}

bool WriteJson(const std::string& path, const Options& options, const std::vector<Figure>& figures,
               const std::vector<MachineField>& context) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    std::fprintf(file, "{\n\"context\": {\n");
    // JSON allows no comma after the last element, so one is written only while another follows.
    for (std::size_t k = 0; k < context.size(); ++k)
        std::fprintf(file, "  %s: %s%s\n", JsonText(context[k].first).c_str(),
                     JsonText(context[k].second).c_str(), k + 1 < context.size() ? "," : "");
    std::fprintf(file, "},\n\"figures\": [\n");
    for (std::size_t k = 0; k < figures.size(); ++k) {
        const Figure& f = figures[k];
        const bool self = f.pair == "A/A";
        // A row without a figure has null for every number of one, and says why.
        auto number = [&](double value, bool has = true) {
            return f.measured && has ? JsonNumber(value) : "null";
        };
        std::string placements;
        for (const PlacementFigure& p : f.placements) {
            // With too few rounds for an interval the placement stays in the array with null
            // figures, and its counts still show how little it had.
            const bool has = p.rounds >= FewestForInterval;
            // The std::string at the front makes each + a concatenation; two bare literals could
            // not be added.
            placements += std::string(placements.empty() ? "" : ", ") +
                          "{\"ratio\": " + (has ? JsonNumber(p.ratio) : "null") +
                          ", \"low\": " + (has ? JsonNumber(p.low) : "null") +
                          ", \"high\": " + (has ? JsonNumber(p.high) : "null") +
                          ", \"rounds\": " + std::to_string(p.rounds) +
                          ", \"processes\": " + std::to_string(p.processes) + "}";
        }
        std::string processes;
        for (const ProcessFigure& p : f.processes)
            processes += std::string(processes.empty() ? "" : ", ") +
                         "{\"ratio\": " + JsonNumber(p.ratio) +
                         ", \"rounds\": " + std::to_string(p.rounds) + "}";
        // The arguments must follow the order of the placeholders. The temporary strings behind
        // the c_str() calls live until fprintf returns. The two arrays are JSON already and go in
        // unquoted.
        std::fprintf(file,
                     "  {\"workload\": %s, \"a\": %s, \"b\": %s, \"ratio\": %s, \"low\": %s, "
                     "\"high\": %s, \"verdict\": %s, \"reason\": %s, \"process_low\": %s, "
                     "\"process_high\": %s, \"placement_low\": %s, \"placement_high\": %s, "
                     "\"placement_spread\": %s, \"placement_interval_low\": %s, "
                     "\"placement_interval_high\": %s, \"placements\": [%s], "
                     "\"process_figures\": [%s], \"rounds\": %zu, \"dropped\": %zu, "
                     "\"contended_ratio\": %s}%s\n",
                     JsonText(f.workload).c_str(), JsonText(options.a).c_str(),
                     JsonText(self ? options.a : options.b).c_str(), number(f.ratio).c_str(),
                     number(f.low).c_str(), number(f.high).c_str(), JsonText(f.verdict).c_str(),
                     f.measured ? "null" : JsonText(f.reason).c_str(),
                     number(f.processLow, f.hasProcesses).c_str(),
                     number(f.processHigh, f.hasProcesses).c_str(),
                     number(f.placementLow, f.hasPlacements).c_str(),
                     number(f.placementHigh, f.hasPlacements).c_str(),
                     number(f.placementSpread, f.hasPlacements).c_str(),
                     number(f.placementIntervalLow, f.hasPlacements).c_str(),
                     number(f.placementIntervalHigh, f.hasPlacements).c_str(), placements.c_str(),
                     processes.c_str(), f.rounds, f.dropped,
                     f.hasContended ? JsonNumber(f.contendedRatio).c_str() : "null",
                     k + 1 < figures.size() ? "," : "");
    }
    std::fprintf(file, "]\n}\n");
    // Closing writes out what is still buffered, so a failure then, such as a full disk, also
    // gives false.
    return std::fclose(file) == 0;
}
