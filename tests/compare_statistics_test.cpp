// The paired comparison's figures and verdicts, from synthetic rounds: the ratio's direction, the
// verdict decided placement by placement, a figure that always lies inside its interval, no
// figure without data, and the --fail-if-slower gate.
#include "compare/statistics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t Floor = 1000; // every round's probe, unless a case says otherwise

// A round at `placement` whose ratio B / A is `ratio`, from its samples in ticks as a child
// takes them (0 the probe, 1 and 4 A, 2 and 3 B), so the direction is the one the children give.
Round RoundOf(int placement, double ratio, int self = 0, std::uint64_t probe = Floor) {
    const std::uint64_t a = 1000000;
    const auto b = static_cast<std::uint64_t>(static_cast<double>(a) * ratio);
    const std::uint64_t ticks[5] = {probe, a, b, b, a};
    return MakeRound(self, placement, ticks);
}

// Noise that is the same in every run: -1 % to +1 % around 1, symmetric, for round k.
double Jitter(int k) {
    return 1 + 0.001 * ((k * 7919 + 13) % 21 - 10);
}

// `processes` processes of `rounds` rounds at each placement, the ratio at placement p of
// process k being centre[p] * shift[k] (shift 1 when not given), with the jitter around it.
std::vector<ProcessTask> Processes(const std::vector<double>& centre, int processes, int rounds,
                                   const std::vector<double>& shift = {}) {
    std::vector<ProcessTask> all(static_cast<std::size_t>(processes));
    int k = 0;
    for (int process = 0; process < processes; ++process)
        for (int p = 0; p < static_cast<int>(centre.size()); ++p)
            for (int r = 0; r < rounds; ++r) {
                const double by = shift.empty() ? 1 : shift[static_cast<std::size_t>(process)];
                all[static_cast<std::size_t>(process)].rounds.push_back(
                    RoundOf(p, centre[static_cast<std::size_t>(p)] * by * Jitter(k++)));
            }
    return all;
}

Figure FigureOf(const std::vector<ProcessTask>& processes, int placements, bool self = false) {
    return MakeFigure("Mainstr/sum", self ? "A/A" : "B/A", processes, 1.15, Floor, self,
                      placements);
}

TEST(CompareStatistics, TheRatioIsBOverA) {
    // B taking 10 % longer than A reads 1.10 and slower; B taking 10 % less, 0.90 and faster.
    const Figure slower = FigureOf(Processes({1.10, 1.10}, 2, 6), 2);
    EXPECT_NEAR(slower.ratio, 1.10, 0.02);
    EXPECT_EQ(slower.verdict, "slower");
    const Figure faster = FigureOf(Processes({0.90, 0.90}, 2, 6), 2);
    EXPECT_NEAR(faster.ratio, 0.90, 0.02);
    EXPECT_EQ(faster.verdict, "faster");
}

TEST(CompareStatistics, TheVerdictIsDecidedPlacementByPlacement) {
    struct Case {
        const char* what;
        std::vector<double> placements; // each placement's centre
        std::vector<double> processes;  // each process's shift
        const char* verdict;
    };
    const Case cases[] = {
        {"every placement slower", {1.03, 1.03, 1.03, 1.03}, {1, 1, 1, 1, 1}, "slower"},
        // The Zen 5 case: a placement spread twice the change, yet every placement says slower
        // (the old rule, the difference against the spread, left it undecided).
        {"slower by 1.8 to 6.4 % as the code lands",
         {1.018, 1.064, 1.03, 1.04},
         {1, 1, 1, 1, 1},
         "slower"},
        {"every placement faster", {0.97, 0.96, 0.98, 0.97}, {1, 1, 1, 1, 1}, "faster"},
        {"one placement holds 1", {1.03, 1.03, 1.0, 1.03}, {1, 1, 1, 1, 1}, "undecided"},
        {"placements on either side", {1.04, 1.04, 0.96, 1.04}, {1, 1, 1, 1, 1}, "undecided"},
        {"no difference", {1, 1, 1, 1}, {1, 1, 1, 1, 1}, "undecided"},
        // Four processes at +5 % and one at -2 %: every placement's pooled interval lies above
        // 1, but one process disagrees.
        {"a process disagrees", {1, 1, 1, 1}, {1.05, 1.05, 1.05, 1.05, 0.98}, "undecided"},
        {"one placement, slower", {1.03}, {1, 1, 1, 1, 1}, "slower"},
    };
    for (const Case& c : cases) {
        const int placements = static_cast<int>(c.placements.size());
        const Figure f = FigureOf(Processes(c.placements, 5, 15, c.processes), placements);
        EXPECT_EQ(f.verdict, c.verdict) << c.what;
        EXPECT_TRUE(f.measured) << c.what;
        ASSERT_EQ(f.placements.size(), c.placements.size()) << c.what;
        for (std::size_t p = 0; p < c.placements.size(); ++p)
            EXPECT_LE(f.placements[p].low, f.placements[p].high) << c.what;
    }
    // The size of a decided change is the range of the placements' medians.
    const Figure f = FigureOf(Processes({1.018, 1.064, 1.03, 1.04}, 5, 15), 4);
    EXPECT_NEAR(f.placementLow, 1.018, 0.002);
    EXPECT_NEAR(f.placementHigh, 1.064, 0.002);
    EXPECT_NEAR(f.placementSpread, 0.046, 0.004);
    // And with each placement's uncertainty: its 95 % interval's far bounds, which hold the
    // medians' range and reach past it (the rounds scatter by +-1 %).
    double lowest = 2, highest = 0;
    for (const PlacementFigure& p : f.placements) {
        lowest = std::min(lowest, p.low);
        highest = std::max(highest, p.high);
    }
    EXPECT_EQ(f.placementIntervalLow, lowest);
    EXPECT_EQ(f.placementIntervalHigh, highest);
    EXPECT_LT(f.placementIntervalLow, f.placementLow);
    EXPECT_GT(f.placementIntervalHigh, f.placementHigh);
}

TEST(CompareStatistics, ManyProcessesDecideByTheIntervalOfTheirMedian) {
    // 24 processes whose figures scatter by +-4 % around a change, as InstrQV's do on Zen 5
    // (a process's rounds share its layout): a few processes on the other side of 1 no longer
    // hold a verdict back once the 99 % interval of the processes' median leaves 1 out, and
    // every placement's median is on that side; a placement across 1, or processes centred on
    // 1, still are undecided.
    auto shifts = [](double centre) {
        std::vector<double> shift;
        for (int k = 0; k < 24; ++k)
            shift.push_back(centre + 0.04 * ((k * 5 % 24) - 11.5) / 11.5);
        return shift;
    };
    struct Case {
        const char* what;
        std::vector<double> placements;
        double centre; // of the processes' shifts
        const char* verdict;
    };
    const Case cases[] = {
        {"slower by 3 %, some processes below 1", {1, 1, 1, 1}, 1.03, "slower"},
        {"faster by 3 %, some processes above 1", {1, 1, 1, 1}, 0.97, "faster"},
        {"a placement's median across 1", {1, 1, 0.94, 1}, 1.03, "undecided"},
        {"processes centred on 1", {1, 1, 1, 1}, 1.0, "undecided"},
        {"processes a little above 1, their interval holding it", {1, 1, 1, 1}, 1.008, "undecided"},
    };
    for (const Case& c : cases) {
        const std::vector<double> shift = shifts(c.centre);
        const Figure f = FigureOf(Processes(c.placements, 24, 10, shift), 4);
        EXPECT_EQ(f.verdict, c.verdict) << c.what;
        // The processes' interval lies inside their range and holds their median.
        EXPECT_GE(f.processLow, *std::min_element(shift.begin(), shift.end()) - 0.02) << c.what;
        EXPECT_LE(f.processLow, f.processHigh) << c.what;
    }
    // Below 1 only a few of the 24: the processes' range crosses 1, their interval does not.
    const std::vector<double> shift = shifts(1.03);
    const Figure f = FigureOf(Processes({1, 1, 1, 1}, 24, 10, shift), 4);
    EXPECT_GT(f.processLow, 1);
    EXPECT_LT(*std::min_element(shift.begin(), shift.end()), 1);
    // Each process's figure is given, in the order they ran, with the rounds it kept: what
    // shows which processes disagree.
    ASSERT_EQ(f.processes.size(), shift.size());
    for (std::size_t k = 0; k < shift.size(); ++k) {
        EXPECT_NEAR(f.processes[k].ratio, shift[k], 0.011) << k;
        EXPECT_EQ(f.processes[k].rounds, 40u) << k;
    }
}

TEST(CompareStatistics, AChangeBelowTheSmallestIsNotCalled) {
    // 24 processes alike at +0.4 % and at +0.7 %: the first lies within the 0.5 % that two
    // copies of the same code at other addresses of one build may read apart, the second beyond.
    const std::vector<double> small(24, 1.004), large(24, 1.007);
    EXPECT_EQ(FigureOf(Processes({1, 1, 1, 1}, 24, 10, small), 4).verdict, "undecided");
    EXPECT_EQ(FigureOf(Processes({1, 1, 1, 1}, 24, 10, large), 4).verdict, "slower");
    const std::vector<double> smallFaster(24, 0.996), largeFaster(24, 0.993);
    EXPECT_EQ(FigureOf(Processes({1, 1, 1, 1}, 24, 10, smallFaster), 4).verdict, "undecided");
    EXPECT_EQ(FigureOf(Processes({1, 1, 1, 1}, 24, 10, largeFaster), 4).verdict, "faster");
}

TEST(CompareStatistics, FewProcessesNeedEveryPlacementsInterval) {
    // 5 processes: their extremes cover less than 99 %, so a placement whose rounds scatter
    // across 1 keeps the row undecided even with its median above 1, as before.
    std::vector<ProcessTask> processes = Processes({1.03, 1.03, 1.03}, 5, 10);
    for (ProcessTask& process : processes)
        for (int r = 0; r < 10; ++r)
            process.rounds.push_back(RoundOf(3, (r % 2 == 0 ? 0.96 : 1.08) * Jitter(r)));
    const Figure f = FigureOf(processes, 4);
    EXPECT_GT(f.placements[3].ratio, 1);
    EXPECT_LT(f.placements[3].low, 1);
    EXPECT_GT(f.processLow, 1);
    EXPECT_EQ(f.verdict, "undecided");
}

TEST(CompareStatistics, APlacementWithoutAnIntervalDecidesNothing) {
    // Three placements with 15 rounds each at +5 %, the fourth with 5 kept rounds (too few for
    // a 95 % interval) also at +5 %: not decided.
    std::vector<ProcessTask> processes = Processes({1.05, 1.05, 1.05}, 1, 15);
    for (int r = 0; r < 5; ++r)
        processes[0].rounds.push_back(RoundOf(3, 1.05 * Jitter(r)));
    const Figure f = FigureOf(processes, 4);
    EXPECT_EQ(f.placements[3].rounds, 5u);
    EXPECT_EQ(f.verdict, "undecided");
}

TEST(CompareStatistics, TheFigureLiesInsideItsInterval) {
    // Placements far apart, processes far apart, few and many rounds: the figure and its
    // interval come from the same rounds, whatever their shape.
    const std::vector<std::vector<double>> shapes = {
        {0.51, 0.55, 0.53, 0.58},
        {1.0183, 1.0198, 1.061, 1.03},
        {0.9984, 0.9611, 0.9996, 1.0},
        {1, 1.2, 1, 1.2},
        {2.5, 0.5, 1.5, 1},
    };
    for (const auto& shape : shapes)
        for (int rounds : {2, 3, 15})
            for (const std::vector<double>& shift :
                 {std::vector<double>{1, 1, 1}, std::vector<double>{0.9, 1.0, 1.3}}) {
                const Figure f = FigureOf(Processes(shape, 3, rounds, shift), 4);
                ASSERT_TRUE(f.measured);
                EXPECT_LE(f.low, f.ratio) << shape[0] << " " << rounds;
                EXPECT_LE(f.ratio, f.high) << shape[0] << " " << rounds;
            }
}

TEST(CompareStatistics, TheFigureIsOverTheRoundsOfItsInterval) {
    // One process with 100 rounds at +20 %, two with 6 at 1: the median of the processes'
    // figures (1) lies outside the interval of every kept round; the figure is that rounds'.
    std::vector<ProcessTask> processes(3);
    for (int r = 0; r < 100; ++r)
        processes[0].rounds.push_back(RoundOf(0, 1.2 * Jitter(r)));
    for (int k = 1; k < 3; ++k)
        for (int r = 0; r < 6; ++r)
            processes[static_cast<std::size_t>(k)].rounds.push_back(RoundOf(0, Jitter(r)));
    const Figure f = FigureOf(processes, 1);
    EXPECT_NEAR(f.ratio, 1.2, 0.02);
    EXPECT_LE(f.low, f.ratio);
    EXPECT_LE(f.ratio, f.high);
    EXPECT_NEAR(f.processLow, 1, 0.01);
    EXPECT_NEAR(f.processHigh, 1.2, 0.01);
}

TEST(CompareStatistics, NoFigureWithoutData) {
    struct Case {
        int kept, contended;
        const char* reason;
    };
    const Case cases[] = {
        {0, 0, "0 kept rounds, 6 needed"},
        {1, 0, "1 kept round, 6 needed"},
        {5, 0, "5 kept rounds, 6 needed"},
        // Rounds whose probe was well above the floor are dropped, not counted.
        {2, 30, "2 kept rounds, 6 needed"},
    };
    for (const Case& c : cases) {
        ProcessTask process;
        for (int r = 0; r < c.kept; ++r)
            process.rounds.push_back(RoundOf(r % 4, 0.5));
        for (int r = 0; r < c.contended; ++r)
            process.rounds.push_back(RoundOf(r % 4, 0.5, 0, 2 * Floor));
        const Figure f = FigureOf({process}, 4);
        EXPECT_FALSE(f.measured) << c.reason;
        EXPECT_EQ(f.reason, c.reason);
        EXPECT_EQ(f.verdict, "undecided") << c.reason;
        EXPECT_EQ(f.rounds, static_cast<std::size_t>(c.kept));
        EXPECT_EQ(f.dropped, static_cast<std::size_t>(c.contended));
    }
    // Six are enough for a figure.
    ProcessTask six;
    for (int r = 0; r < 6; ++r)
        six.rounds.push_back(RoundOf(0, 0.5));
    EXPECT_TRUE(FigureOf({six}, 1).measured);
}

TEST(CompareStatistics, TheDroppedRoundsAreSizedApartAndDecideNothing) {
    // Kept rounds at +2 % in 8 processes, and in each process some rounds on a busy processor
    // at +4 %: the figure and the verdict are the kept rounds', the dropped ones have their own
    // median once there are 6 of them. A/A's dropped rounds are A/A's.
    struct Case {
        int droppedPerProcess;
        bool sized;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
        std::vector<ProcessTask> processes = Processes({1.02, 1.02}, 8, 6);
        for (ProcessTask& process : processes)
            for (int r = 0; r < c.droppedPerProcess; ++r) {
                process.rounds.push_back(RoundOf(r % 2, 1.04, 0, 2 * Floor));
                process.rounds.push_back(RoundOf(r % 2, 0.97, 1, 2 * Floor));
            }
        const Figure f = FigureOf(processes, 2);
        EXPECT_EQ(f.verdict, "slower");
        EXPECT_NEAR(f.ratio, 1.02, 0.005);
        EXPECT_EQ(f.dropped, static_cast<std::size_t>(8 * c.droppedPerProcess));
        EXPECT_EQ(f.hasContended, c.sized) << c.droppedPerProcess;
        if (c.sized) {
            EXPECT_DOUBLE_EQ(f.contendedRatio, 1.04);
        }
        const Figure self = FigureOf(processes, 2, true);
        EXPECT_EQ(self.hasContended, c.sized);
        if (c.sized) {
            EXPECT_NEAR(self.contendedRatio, 0.97, 1e-9);
        }
    }
    // Five dropped rounds are too few to size.
    std::vector<ProcessTask> processes = Processes({1.02}, 1, 6);
    for (int r = 0; r < 5; ++r)
        processes[0].rounds.push_back(RoundOf(0, 1.04, 0, 2 * Floor));
    EXPECT_FALSE(FigureOf(processes, 1).hasContended);
}

TEST(CompareStatistics, TheSizeLineGivesThePlacementsWithAndWithoutTheirIntervals) {
    // The placements' medians, then their 95 % intervals' far bounds (said the other way round
    // where one reaches past 1), then the dropped rounds' median when it was taken.
    struct Case {
        const char* verdict;
        double low, high, intervalLow, intervalHigh;
        bool contended;
        double contendedRatio;
        const char* line;
    };
    const Case cases[] = {
        {"slower", 1.018, 1.064, 1.012, 1.071, false, 0,
         "Mainstr/sum B/A: MySearch is slower by 1.8-6.4 % depending on where the code lands "
         "(1.2-7.1 % with each placement's 95 % interval)"},
        {"faster", 0.962, 0.978, 0.956, 0.983, true, 0.97,
         "Mainstr/sum B/A: MySearch is faster by 2.2-3.8 % depending on where the code lands "
         "(1.7-4.4 % with each placement's 95 % interval); in the 498 rounds dropped as "
         "contended, faster by 3.0 %"},
        {"slower", 1.006, 1.02, 0.998, 1.026, false, 0,
         "Mainstr/sum B/A: MySearch is slower by 0.6-2.0 % depending on where the code lands "
         "(from 0.2 % faster to 2.6 % slower with each placement's 95 % interval)"},
    };
    for (const Case& c : cases) {
        Figure f;
        f.workload = "Mainstr/sum";
        f.pair = "B/A";
        f.verdict = c.verdict;
        f.placementLow = c.low;
        f.placementHigh = c.high;
        f.placementIntervalLow = c.intervalLow;
        f.placementIntervalHigh = c.intervalHigh;
        f.hasContended = c.contended;
        f.contendedRatio = c.contendedRatio;
        f.dropped = 498;
        EXPECT_EQ(SizeLine(f, "MySearch"), c.line);
    }
}

TEST(CompareStatistics, AgainstItselfTakesTheAARoundsOnly) {
    // B/A rounds at +10 %, A/A rounds at 1: each row sees its own.
    std::vector<ProcessTask> processes = Processes({1.10, 1.10}, 2, 8);
    for (ProcessTask& process : processes)
        for (int p = 0; p < 2; ++p)
            for (int r = 0; r < 8; ++r)
                process.rounds.push_back(RoundOf(p, Jitter(r + p), 1));
    const Figure ba = FigureOf(processes, 2);
    const Figure aa = FigureOf(processes, 2, true);
    EXPECT_EQ(ba.rounds, 32u);
    EXPECT_EQ(aa.rounds, 32u);
    EXPECT_EQ(ba.verdict, "slower");
    EXPECT_EQ(aa.verdict, "undecided");
    EXPECT_NEAR(aa.ratio, 1, 0.01);
}

TEST(CompareStatistics, TheGateNamesWhatTrippedIt) {
    auto row = [](const char* workload, const char* pair, const char* verdict, double ratio,
                  bool measured = true, bool everyPlacement = true) {
        Figure f;
        f.workload = workload;
        f.pair = pair;
        f.verdict = verdict;
        f.measured = measured;
        f.everyPlacement = everyPlacement;
        f.reason = measured ? "" : "2 kept rounds, 6 needed";
        f.ratio = ratio;
        f.low = ratio - 0.01;
        f.high = ratio + 0.01;
        return f;
    };
    struct Case {
        double percent;
        std::vector<Figure> figures;
        int code;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // 5 % slower trips a gate of 3 %, not one of 10 %, nor one that is not set.
        {3,
         {row("Mainstr/sum", "B/A", "slower", 1.05)},
         ExitSlower,
         {"B is slower than A by more than 3 % on Mainstr/sum: 1.0500 (1.0400-1.0600)"}},
        {10, {row("Mainstr/sum", "B/A", "slower", 1.05)}, ExitDone, {}},
        {-1, {row("Mainstr/sum", "B/A", "slower", 1.05)}, ExitDone, {}},
        // An undecided or faster row passes; so does an A/A row, whatever it says.
        {1,
         {row("Mainstr/sum", "B/A", "undecided", 1.05), row("x", "B/A", "faster", 0.9),
          row("", "A/A", "slower", 1.05)},
         ExitDone,
         {}},
        // A row it cannot decide on fails it, named, beside one that passes.
        {3,
         {row("Mainstr/sum", "B/A", "slower", 1.01),
          row("real_dna_found/4096", "B/A", "contended", 1.2)},
         ExitSlower,
         {"--fail-if-slower=3 cannot decide on real_dna_found/4096: the host was contended"}},
        {3,
         {row("Mainstr/sum", "B/A", "undecided", 1.05, true, false)},
         ExitSlower,
         {"--fail-if-slower=3 cannot decide on Mainstr/sum: a placement has fewer than 6 kept "
          "rounds"}},
        {3,
         {row("Mainstr/sum", "B/A", "contended", 0, false)},
         ExitSlower,
         {"--fail-if-slower=3 cannot decide on Mainstr/sum: n/a (2 kept rounds, 6 needed)"}},
    };
    for (const Case& c : cases) {
        Options options;
        options.a = "A";
        options.b = "B";
        options.failIfSlower = c.percent;
        std::vector<std::string> lines;
        EXPECT_EQ(Gate(options, c.figures, lines), c.code) << c.percent;
        EXPECT_EQ(lines, c.lines) << c.percent;
    }
}

TEST(CompareStatistics, TheIntervalIsTheOrderStatisticsOfTheMedian) {
    // Six values: the extremes (97 % cover); 100 values: the 40th and 61st (1-based).
    std::vector<double> six = {6, 1, 5, 2, 4, 3};
    double low = 0, high = 0;
    MedianInterval(six, low, high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 6);
    std::vector<double> hundred;
    for (int k = 100; k >= 1; --k)
        hundred.push_back(k);
    MedianInterval(hundred, low, high);
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 61);
    // The 99 % interval the processes get: the extremes up to 10 values (8 fall on one side
    // 1 time in 256 each way), the second from each end for 12, and for 64 the 22nd and 43rd.
    struct Case {
        int n;
        double low, high;
    };
    for (const Case& c : {Case{8, 1, 8}, Case{10, 1, 10}, Case{12, 2, 11}, Case{64, 22, 43}}) {
        std::vector<double> values;
        for (int k = c.n; k >= 1; --k)
            values.push_back(k);
        MedianInterval(values, low, high, 0.005);
        EXPECT_EQ(low, c.low) << c.n;
        EXPECT_EQ(high, c.high) << c.n;
    }
}

// Contended is two thirds of the rounds asked for kept; where the time limit cut the run, two
// thirds of those it tried, so that a cut run on a quiet host is not called contended.
TEST(CompareStatistics, ARunTheLimitCutIsContendedOnlyByWhatItTried) {
    Options options; // 10 B/A and 5 A/A rounds asked for at each placement, in 8 processes
    // `processes` processes of `rounds` B/A rounds and half as many A/A at each of 2 placements,
    // the first `loud` of each kind in a process with its probe far above the floor.
    auto measured = [&](int processes, int rounds, int loud, int stopped = 0) {
        Measurement m;
        m.ran = processes;
        m.stopped = stopped;
        m.probeFloor = Floor;
        m.placements = 2;
        m.byTask.resize(1);
        for (int k = 0; k < processes; ++k) {
            ProcessTask process;
            for (int self = 0; self < 2; ++self)
                for (int p = 0; p < 2; ++p)
                    for (int r = 0; r < (self ? (rounds + 1) / 2 : rounds); ++r)
                        process.rounds.push_back(
                            RoundOf(p, 1.0, self, r < loud ? 2 * Floor : Floor));
            m.byTask[0].push_back(process);
        }
        return m;
    };
    struct Case {
        const char* what;
        Measurement measurement;
        bool contended;
    };
    const Case cases[] = {
        {"every round asked for, all quiet", measured(8, 10, 0), false},
        {"every round asked for, half loud", measured(8, 10, 5), true},
        {"a third of the rounds asked for, all quiet", measured(8, 4, 0), true},
        {"cut: 1 process of 8, all quiet", measured(1, 10, 0), false},
        {"cut: 1 process of 8, half loud", measured(1, 10, 5), true},
        {"cut: 1 process of 8 with one round, quiet", measured(1, 1, 0), false},
        {"cut: no rounds at all", measured(0, 0, 0), false},
        {"cut: 8 processes, the last stopped short, all quiet", measured(8, 4, 0, 1), false},
        {"cut: 8 processes, the last stopped short, half loud", measured(8, 4, 2, 1), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Contended(options, c.measurement, 0), c.contended) << c.what;
}

// What the report says of a run the time limit cut: of the rounds asked for, how many ran. A
// placement that tried more rounds than asked for, where they were contended, counts those asked
// for; the processes started beyond --processes count nothing.
TEST(CompareStatistics, TheRoundsAskedForCountNoMoreThanWereAskedForAtAPlacement) {
    Options options;
    options.rounds = 6;    // and 3 A/A rounds at each placement
    options.processes = 2; // 2 workloads at 2 placements: 2 x (6 + 3) x 2 x 2 = 72 asked for
    auto process = [](int atFirst, int atSecond, int againstItself) {
        ProcessTask t;
        for (int r = 0; r < atFirst; ++r)
            t.rounds.push_back(RoundOf(0, 1.0, 0, 2 * Floor));
        for (int r = 0; r < atSecond; ++r)
            t.rounds.push_back(RoundOf(1, 1.0));
        for (int r = 0; r < againstItself; ++r)
            t.rounds.push_back(RoundOf(r % 2, 1.0, 1));
        return t;
    };
    Measurement m;
    m.placements = 2;
    m.ran = 2;
    m.byTask = {
        // Contended at the first placement: 40 tried there, 6 of them asked for.
        {process(40, 6, 6), process(6, 6, 6), process(40, 40, 40)},
        // Cut: the second process stopped after 1 round at its first placement.
        {process(6, 6, 6), process(1, 0, 0), process(6, 6, 6)},
    };
    AskedRounds rounds = RoundsAskedFor(options, m);
    EXPECT_EQ(rounds.asked, 72u);
    EXPECT_EQ(rounds.ran, 18u + 18u + 18u + 1u);
    // Only one process of --processes ran.
    m.ran = 1;
    m.byTask[0].resize(1);
    m.byTask[1].resize(1);
    rounds = RoundsAskedFor(options, m);
    EXPECT_EQ(rounds.asked, 72u);
    EXPECT_EQ(rounds.ran, 36u);
}

// The line the time limit leaves under the table says what it cut, and nothing when it cut
// nothing. A process started after those of --processes (for workloads short of quiet rounds, or
// for more figures) that the limit stopped short cuts none of the rounds asked for: the line
// says so, and not that the run was cut.
TEST(CompareStatistics, TheTimeLimitLineSaysWhatItCut) {
    Options options;
    options.rounds = 6;    // and 3 A/A rounds at each placement
    options.processes = 2; // 1 workload at 2 placements: (6 + 3) x 2 x 2 = 36 asked for
    options.timeLimit = 4;
    // A process that took `first` B/A rounds at the first placement and every other round
    // asked for; each pair of it ran at both placements.
    auto process = [](int first) {
        ProcessTask t;
        for (int r = 0; r < first; ++r)
            t.rounds.push_back(RoundOf(0, 1.0));
        for (int r = 0; r < 6; ++r)
            t.rounds.push_back(RoundOf(1, 1.0));
        for (int r = 0; r < 6; ++r)
            t.rounds.push_back(RoundOf(r % 2, 1.0, 1));
        return t;
    };
    // `asked` the processes of --processes with the rounds at their first placement, the first
    // `ran` of them run and `stopped` stopped short; `later` processes after them, `stoppedLater`
    // of them stopped short.
    auto measured = [&](std::vector<int> asked, int ran, int stopped, int later, int stoppedLater) {
        Measurement m;
        m.placements = 2;
        m.probeFloor = Floor;
        m.ran = ran;
        m.stopped = stopped;
        m.extra = later;
        m.stoppedLater = stoppedLater;
        m.byTask.resize(1);
        for (int k = 0; k < ran; ++k)
            m.byTask[0].push_back(process(asked[static_cast<std::size_t>(k)]));
        for (int k = 0; k < later; ++k)
            m.byTask[0].push_back(process(k + 1 == later && stoppedLater > 0 ? 2 : 6));
        return m;
    };
    struct Case {
        const char* what;
        Measurement measurement;
        const char* line;
    };
    const Case cases[] = {
        {"every round asked for ran, nothing stopped", measured({6, 6}, 2, 0, 3, 0), ""},
        {"every round asked for ran, the last later process stopped short",
         measured({6, 6}, 2, 0, 3, 1),
         "the time limit of 4 s stopped short 1 of the 3 processes started after the 2 asked "
         "for; all 36 rounds asked for ran"},
        {"the second process of --processes stopped short", measured({6, 2}, 2, 1, 0, 0),
         "the time limit of 4 s cut the run: 2 of 2 processes ran, 1 stopped short; 32 of the "
         "36 rounds asked for ran. The figures are of those, n/a where fewer than 6 were kept"},
        {"the second process of --processes stopped short, and a later one",
         measured({6, 2}, 2, 1, 3, 1),
         "the time limit of 4 s cut the run: 2 of 2 processes ran, 1 stopped short; 32 of the "
         "36 rounds asked for ran. The figures are of those, n/a where fewer than 6 were kept"},
        {"one process of --processes ran", measured({6}, 1, 0, 0, 0),
         "the time limit of 4 s cut the run: 1 of 2 processes ran, 0 stopped short; 18 of the "
         "36 rounds asked for ran. The figures are of those, n/a where fewer than 6 were kept"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeLimitLine(options, c.measurement), c.line) << c.what;
}

} // namespace

// A process counts towards the processes with a figure (which keep more processes coming past a
// third of the time limit) only where it kept 3 rounds at a placement, against the floor of all
// the processes: one that ran in a wave of contention does not, nor its A/A rounds.
TEST(CompareStatistics, OnlyAProcessWithThreeKeptRoundsAtAPlacementHasAFigure) {
    Options options;
    Measurement m;
    m.placements = 2;
    m.probeFloor = Floor;
    m.byTask.resize(1);
    // Rounds at placements 0 and 1 with their probes: quiet (the floor) or loud (twice it).
    auto process = [](int quiet0, int quiet1, int loud, int self = 0) {
        ProcessTask t;
        for (int r = 0; r < quiet0; ++r)
            t.rounds.push_back(RoundOf(0, 1.02, self));
        for (int r = 0; r < quiet1; ++r)
            t.rounds.push_back(RoundOf(1, 1.02, self));
        for (int r = 0; r < loud; ++r)
            t.rounds.push_back(RoundOf(r % 2, 1.02, self, 2 * Floor));
        return t;
    };
    m.byTask[0] = {process(10, 10, 0), process(3, 0, 17), process(2, 2, 16), process(0, 0, 20),
                   process(10, 10, 0, 1)};
    EXPECT_EQ(ProcessesWithAFigure(options, m, 0), 2u);
    // A lower floor seen later leaves the quiet rounds of before loud too.
    m.probeFloor = Floor / 2;
    EXPECT_EQ(ProcessesWithAFigure(options, m, 0), 0u);
}
