// The figures: the median of the per-round ratios with a distribution-free interval, the
// figures of each placement and each process, the verdict, and the --fail-if-slower gate.
#include "compare/statistics.hpp"

#include "compare/rounds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

double Median(std::vector<double> values) {
    if (values.empty()) return std::nan("");
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Number(const char* shape, double value) {
    char text[32];
    std::snprintf(text, sizeof text, shape, value);
    return text;
}

} // namespace

// The order statistics j and n-1-j (0-based) with j the largest count for which
// P(Binomial(n, 1/2) < j) stays within `tail`. The median lies between them for any n, so a
// figure and its interval over the same values never disagree.
void MedianInterval(std::vector<double> values, double& low, double& high, double tail) {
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
        if (next > tail) break;
        below = next;
        logChoose += std::log(static_cast<double>(n - j)) - std::log(static_cast<double>(j + 1));
        ++j;
    }
    // With too few values even the extremes cover less than 95 %: they are the interval.
    const std::size_t lowIndex = j == 0 ? 0 : j - 1;
    low = values[lowIndex];
    high = values[n - 1 - lowIndex];
}

Figure MakeFigure(const std::string& workload, const std::string& pair,
                  const std::vector<ProcessTask>& processes, double contendedAbove,
                  std::uint64_t floor, bool againstItself, int placements) {
    Figure f;
    f.workload = workload;
    f.pair = pair;
    const std::size_t count = static_cast<std::size_t>(std::max(placements, 0));
    std::vector<double> processFigures, pooled, dropped;
    // Each placement's rounds over every process, and the processes with a median there.
    std::vector<std::vector<double>> byPlacement(count);
    std::vector<std::size_t> processMedians(count);
    for (const ProcessTask& process : processes) {
        std::vector<std::vector<double>> mine(count);
        for (const Round& r : process.rounds) {
            if (r.self != (againstItself ? 1 : 0)) continue;
            if (r.placement < 0 || static_cast<std::size_t>(r.placement) >= count) continue;
            const double ratio = std::sqrt(r.other / r.a);
            if (static_cast<double>(r.probe) > contendedAbove * static_cast<double>(floor)) {
                ++f.dropped;
                dropped.push_back(ratio);
                continue;
            }
            mine[static_cast<std::size_t>(r.placement)].push_back(ratio);
            byPlacement[static_cast<std::size_t>(r.placement)].push_back(ratio);
            pooled.push_back(ratio);
        }
        // A process's figure: the median of its placements' medians. A placement with fewer
        // than 3 kept rounds in a process (one that met a wave of contention) says too little
        // to set it; its rounds still count in the placement's and the pooled figures.
        std::vector<double> medians;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < count; ++k)
            if (mine[k].size() >= 3) {
                medians.push_back(Median(mine[k]));
                kept += mine[k].size();
                ++processMedians[k];
            }
        if (!medians.empty()) {
            processFigures.push_back(Median(medians));
            f.processes.push_back({processFigures.back(), kept});
        }
    }
    f.rounds = pooled.size();
    f.hasContended = dropped.size() >= FewestForInterval;
    if (f.hasContended) f.contendedRatio = Median(dropped);
    if (pooled.size() < FewestForInterval) {
        f.reason = std::to_string(pooled.size()) + " kept round" + (pooled.size() == 1 ? "" : "s") +
                   ", " + std::to_string(FewestForInterval) + " needed";
        return f;
    }
    f.measured = true;
    f.ratio = Median(pooled);
    MedianInterval(pooled, f.low, f.high);
    // The processes decide: a process's rounds share its address layout and the state the
    // host was in, which move a routine by more than its rounds vary, so the process is the
    // unit. Their interval is the 99 % one of the median of their figures: with 10 processes
    // or fewer, their extremes, so every process must agree.
    f.hasProcesses = !processFigures.empty();
    if (f.hasProcesses) MedianInterval(processFigures, f.processLow, f.processHigh, 0.005);
    // A change smaller than SmallestChange is the build's layout as much as the change.
    bool slower = f.hasProcesses && f.processLow > 1 + SmallestChange;
    bool faster = f.hasProcesses && f.processHigh < 1 - SmallestChange;
    // And every placement agrees: its median lies on the same side, as moving the code can move
    // a routine by more than a change does. Below ProcessesForInterval processes their extremes
    // cover less than 99 %, so each placement's interval must leave 1 out as well.
    const bool fewProcesses = processFigures.size() < ProcessesForInterval;
    std::vector<double> medians, lows, highs;
    for (std::size_t k = 0; k < count; ++k) {
        PlacementFigure p;
        p.rounds = byPlacement[k].size();
        p.processes = processMedians[k];
        const bool has = p.rounds >= FewestForInterval;
        if (has) {
            p.ratio = Median(byPlacement[k]);
            MedianInterval(byPlacement[k], p.low, p.high);
            medians.push_back(p.ratio);
            lows.push_back(p.low);
            highs.push_back(p.high);
        }
        // A placement without a 95 % interval of its own decides nothing, so the row is not
        // decided either.
        slower = slower && has && p.ratio > 1 && (!fewProcesses || p.low > 1);
        faster = faster && has && p.ratio < 1 && (!fewProcesses || p.high < 1);
        f.placements.push_back(p);
    }
    f.hasPlacements = !medians.empty();
    f.everyPlacement = count > 0 && medians.size() == count;
    if (f.hasPlacements) {
        f.placementLow = *std::min_element(medians.begin(), medians.end());
        f.placementHigh = *std::max_element(medians.begin(), medians.end());
        f.placementSpread = f.placementHigh - f.placementLow;
        f.placementIntervalLow = *std::min_element(lows.begin(), lows.end());
        f.placementIntervalHigh = *std::max_element(highs.begin(), highs.end());
    }
    if (slower) f.verdict = "slower";
    if (faster) f.verdict = "faster";
    return f;
}

std::string SizeLine(const Figure& f, const std::string& who) {
    char text[200];
    // B / A above 1 is B taking that much longer; below 1, that much less time.
    const bool slower = f.verdict == "slower";
    const double least = slower ? f.placementLow - 1 : 1 - f.placementHigh;
    const double most = slower ? f.placementHigh - 1 : 1 - f.placementLow;
    std::snprintf(text, sizeof text, "%.1f-%.1f %%", 100 * least, 100 * most);
    std::string line = f.workload + " " + f.pair + ": " + who + " is " + f.verdict + " by " + text +
                       " depending on where the code lands";
    // The same range with each placement's own uncertainty: its 95 % interval's far bounds.
    const double nearest = slower ? f.placementIntervalLow - 1 : 1 - f.placementIntervalHigh;
    const double widest = slower ? f.placementIntervalHigh - 1 : 1 - f.placementIntervalLow;
    if (nearest >= 0)
        std::snprintf(text, sizeof text, " (%.1f-%.1f %% with each placement's 95 %% interval)",
                      100 * nearest, 100 * widest);
    else
        std::snprintf(text, sizeof text,
                      " (from %.1f %% %s to %.1f %% %s with each placement's 95 %% interval)",
                      -100 * nearest, slower ? "faster" : "slower", 100 * widest,
                      f.verdict.c_str());
    line += text;
    // What it cost while the processor was busy, which the figures leave out.
    if (f.hasContended) {
        std::snprintf(text, sizeof text, "; in the %zu rounds dropped as contended, %s by %.1f %%",
                      f.dropped, f.contendedRatio >= 1 ? "slower" : "faster",
                      100 * std::fabs(f.contendedRatio - 1));
        line += text;
    }
    return line;
}

bool Contended(const Options& options, const Measurement& measurement, std::size_t t) {
    for (int self = 0; self < 2; ++self) {
        const std::size_t wanted =
            static_cast<std::size_t>((self ? AgainstItselfRounds(options.rounds) : options.rounds) *
                                     measurement.placements * options.processes);
        std::size_t kept = 0, tried = 0;
        for (const ProcessTask& process : measurement.byTask[t])
            for (const Round& r : process.rounds) {
                tried += r.self == self;
                kept += r.self == self &&
                        static_cast<double>(r.probe) <=
                            options.contendedAbove * static_cast<double>(measurement.probeFloor);
            }
        const bool cut = CutByTimeLimit(options, measurement);
        if (3 * kept < 2 * (cut ? std::min(wanted, tried) : wanted)) return true;
    }
    return false;
}

std::size_t ProcessesWithAFigure(const Options& options, const Measurement& measurement,
                                 std::size_t t) {
    return MakeFigure("", "B/A", measurement.byTask[t], options.contendedAbove,
                      measurement.probeFloor, false, measurement.placements)
        .processes.size();
}

AskedRounds RoundsAskedFor(const Options& options, const Measurement& measurement) {
    const std::size_t placements = static_cast<std::size_t>(std::max(measurement.placements, 0));
    const std::size_t wanted[2] = {static_cast<std::size_t>(options.rounds),
                                   static_cast<std::size_t>(AgainstItselfRounds(options.rounds))};
    AskedRounds rounds;
    rounds.asked = measurement.byTask.size() * (wanted[0] + wanted[1]) * placements *
                   static_cast<std::size_t>(options.processes);
    // The processes of --processes ran first, each on every workload.
    const std::size_t first = static_cast<std::size_t>(std::max(measurement.ran, 0));
    for (const auto& processes : measurement.byTask)
        for (std::size_t k = 0; k < std::min(first, processes.size()); ++k) {
            std::vector<std::size_t> at(2 * placements, 0);
            for (const Round& r : processes[k].rounds)
                if (r.placement >= 0 && static_cast<std::size_t>(r.placement) < placements)
                    ++at[static_cast<std::size_t>(r.self != 0) * placements +
                         static_cast<std::size_t>(r.placement)];
            for (std::size_t j = 0; j < at.size(); ++j) // none when there are no placements
                rounds.ran += std::min(at[j], wanted[j / placements]);
        }
    return rounds;
}

std::string TimeLimitLine(const Options& options, const Measurement& measurement) {
    const AskedRounds rounds = RoundsAskedFor(options, measurement);
    char text[400];
    if (CutByTimeLimit(options, measurement))
        std::snprintf(text, sizeof text,
                      "the time limit of %g s cut the run: %d of %d processes ran, %d stopped "
                      "short; %zu of the %zu rounds asked for ran. The figures are of those, n/a "
                      "where fewer than %zu were kept",
                      options.timeLimit, measurement.ran, options.processes, measurement.stopped,
                      rounds.ran, rounds.asked, FewestForInterval);
    else if (measurement.stoppedLater > 0)
        std::snprintf(text, sizeof text,
                      "the time limit of %g s stopped short %d of the %d processes started after "
                      "the %d asked for; all %zu rounds asked for ran",
                      options.timeLimit, measurement.stoppedLater,
                      measurement.more + measurement.extra, options.processes, rounds.asked);
    else
        return "";
    return text;
}

std::vector<Figure> MakeFigures(const Options& options, const std::vector<const Task*>& tasks,
                                const Measurement& measurement) {
    std::vector<Figure> figures;
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        const bool contended = Contended(options, measurement, t);
        for (bool againstItself : {false, true}) {
            Figure f = MakeFigure(tasks[t]->name, againstItself ? "A/A" : "B/A",
                                  measurement.byTask[t], options.contendedAbove,
                                  measurement.probeFloor, againstItself, measurement.placements);
            if (contended) f.verdict = "contended";
            figures.push_back(f);
        }
    }
    return figures;
}

bool AnyContended(const std::vector<Figure>& figures) {
    return std::any_of(figures.begin(), figures.end(),
                       [](const Figure& f) { return f.verdict == "contended"; });
}

int Gate(const Options& options, const std::vector<Figure>& figures,
         std::vector<std::string>& lines) {
    if (options.failIfSlower < 0) return ExitDone;
    const std::string limit = Number("%g", options.failIfSlower);
    int code = ExitDone;
    for (const Figure& f : figures) {
        if (f.pair != "B/A") continue;
        std::string why;
        if (!f.measured)
            why = "n/a (" + f.reason + ")";
        else if (f.verdict == "contended")
            why = "the host was contended";
        else if (!f.everyPlacement)
            why =
                "a placement has fewer than " + std::to_string(FewestForInterval) + " kept rounds";
        if (!why.empty()) {
            lines.push_back("--fail-if-slower=" + limit + " cannot decide on " + f.workload + ": " +
                            why);
            code = ExitSlower;
        } else if (f.verdict == "slower" && f.ratio > 1 + options.failIfSlower / 100) {
            lines.push_back(options.b + " is slower than " + options.a + " by more than " + limit +
                            " % on " + f.workload + ": " + Number("%.4f", f.ratio) + " (" +
                            Number("%.4f", f.low) + "-" + Number("%.4f", f.high) + ")");
            code = ExitSlower;
        }
    }
    return code;
}
