// The figures: medians of the per-round ratios over placements and processes, a distribution-free
// interval, and the verdict.
#include "compare/statistics.hpp"

#include <algorithm>
#include <cmath>

namespace {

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

} // namespace

bool Contended(const Options& options, const Measurement& measurement, std::size_t t) {
    for (int self = 0; self < 2; ++self) {
        const std::size_t wanted =
            static_cast<std::size_t>((self ? AgainstItselfRounds(options.rounds) : options.rounds) *
                                     measurement.placements * options.processes);
        std::size_t kept = 0;
        for (const ProcessTask& process : measurement.byTask[t])
            for (const Round& r : process.rounds)
                kept += r.self == self &&
                        static_cast<double>(r.probe) <=
                            options.contendedAbove * static_cast<double>(measurement.probeFloor);
        if (3 * kept < 2 * wanted) return true;
    }
    return false;
}

std::vector<Figure> MakeFigures(const Options& options, const std::vector<const Task*>& tasks,
                                const Measurement& measurement) {
    std::vector<Figure> figures;
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        const bool contended = Contended(options, measurement, t);
        for (bool againstItself : {false, true}) {
            Figure f = MakeFigure(
                tasks[t]->name, againstItself ? "A/A" : "B/A", measurement.byTask[t],
                options.contendedAbove, measurement.probeFloor, againstItself,
                measurement.placements,
                static_cast<std::size_t>(std::min(
                    3, againstItself ? AgainstItselfRounds(options.rounds) : options.rounds)));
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

bool TooSlow(const Options& options, const std::vector<Figure>& figures) {
    return std::any_of(figures.begin(), figures.end(), [&](const Figure& f) {
        return f.pair == "B/A" && options.failIfSlower >= 0 && f.verdict == "slower" &&
               f.ratio > 1 + options.failIfSlower / 100;
    });
}
