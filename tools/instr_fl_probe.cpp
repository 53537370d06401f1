// instr_fl_probe: InstrFL timed side by side with InstrQV, strstr and (where it is built)
// stringzilla, in one process, on the workloads InstrFL was made for.
//
// For every cell (a text, a size, a pattern length, found or absent) each round times one batch
// of calls per routine, in an order that turns each round; a cell's figure is the median over
// rounds of the per-round ratio InstrFL / peer. Geometric means over the pattern lengths give
// the figures the targets name. Every call's result is checked against string_view::find first.
//
//   instr_fl_probe [rounds] [patterns per length] [source folder]
//   INSTRBENCH_PROBE_LENGTHS=1 adds a line per pattern length.
//
// Defaults: 11 rounds, 8 patterns per length (72 distinct patterns per text), the sources of the
// tree the probe was built from.
#include "corpus/corpus.hpp"
#include "platform/platform.hpp"
#include "routines/routines.hpp"
#if INSTRBENCH_HAVE_STRINGZILLA_PEER
#include "routines/peers/stringzilla_avx2.hpp"
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

const RoutineEntry* Find(const char* name) {
    for (const RoutineEntry& entry : MeasuredRoutines())
        if (std::strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
}

std::vector<const RoutineEntry*> Routines; // InstrFL first, then its peers

int Rounds = 11;
int PatternsPerLength = 8;
bool PerLength = false; // INSTRBENCH_PROBE_LENGTHS=1: a line per pattern length as well
std::string SourceDir = INSTRBENCH_SOURCE_DIR;
const std::size_t Lengths[] = {4, 6, 8, 12, 16, 24, 32, 48, 64};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The project's own sources, one after another.
std::string ProjectSources() {
    const char* const files[] = {"search/instr_qv.cpp",
                                 "search/instr_ref.cpp",
                                 "search/bm_ors_db.cpp",
                                 "search/in_string.cpp",
                                 "search/search.hpp",
                                 "corpus/corpus.cpp",
                                 "driver/check.cpp",
                                 "driver/timing.cpp",
                                 "driver/report.cpp",
                                 "driver/main.cpp",
                                 "bench/bench.cpp",
                                 "routines/routines.cpp",
                                 "routines/routines.hpp",
                                 "tests/fuzz/fuzz.cpp",
                                 "tests/differential_test.cpp",
                                 "tests/corpus_test.cpp",
                                 "README.md",
                                 "CMakeLists.txt"};
    std::string all;
    for (const char* file : files)
        all += ReadFile(SourceDir + "/" + file);
    return all;
}

// The prose that the benchmark repeats: the string literals of corpus/workloads.cpp's `Prose`.
std::string BenchProse() {
    std::istringstream lines(ReadFile(SourceDir + "/corpus/workloads.cpp"));
    std::string line, prose;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (line.find("constexpr std::string_view Prose =") != std::string::npos) {
            inside = true;
            continue;
        }
        if (!inside) continue;
        const std::size_t open = line.find('"'), close = line.rfind('"');
        if (open != std::string::npos && close > open)
            prose += line.substr(open + 1, close - open - 1);
        if (line.find("\";") != std::string::npos) break;
    }
    return prose;
}

std::string Dna(std::size_t size) {
    std::mt19937 random(17);
    std::string text(size, 'A');
    for (char& c : text)
        c = "ACGT"[random() % 4];
    return text;
}

// Words of several scripts, drawn at a fixed seed, with spaces and now and then punctuation.
std::string Utf8(std::size_t size) {
    const char* const words[] = {
        "Straße", "größer",    "Äpfel",       "Übung",    "naïve",  "café",   "déjà",
        "Ελλάδα", "λόγος",     "φιλοσοφία",   "καλημέρα", "Москва", "книга",  "человек",
        "время",  "работа",    "日本語",      "東京",     "文字列", "検索",   "데이터",
        "문자열", "עברית",     "العربية",     "हिन्दी",    "the",    "and",    "of",
        "search", "text",      "zero",        "pattern",  "über",   "Zürich", "São Paulo",
        "façade", "coöperate", "smörgåsbord", "jalapeño", "piñata"};
    std::mt19937 random(23);
    std::string text;
    while (text.size() < size) {
        text += words[random() % (sizeof words / sizeof words[0])];
        text += random() % 9 == 0 ? ". " : " ";
    }
    text.resize(size);
    return text;
}

std::string Repeated(const std::string& base, std::size_t size) {
    std::string text;
    while (text.size() < size)
        text += base;
    text.resize(size);
    return text;
}

// A text in storage of its own, on a 64-byte boundary, with zeros behind it for the bytes a
// block search may read past the zero.
struct Text {
    std::string name;
    std::vector<char> storage;
    const char* bytes = nullptr;
    std::size_t size = 0;
};

Text Place(std::string name, const std::string& text) {
    Text t;
    t.name = std::move(name);
    t.storage.assign(text.size() + 64 + 64, '\0');
    const std::uintptr_t raw = reinterpret_cast<std::uintptr_t>(t.storage.data());
    char* at = t.storage.data() + (64 - raw % 64) % 64;
    std::memcpy(at, text.data(), text.size());
    t.bytes = at;
    t.size = text.size();
    return t;
}

// Patterns of one length from random places of the text, all different; for `absent` each one's
// last byte is set to a byte the text nowhere holds.
std::vector<std::string> Draw(const Text& t, std::size_t length, bool absent, std::uint32_t seed) {
    std::mt19937 random(seed);
    bool seen[256] = {};
    for (std::size_t i = 0; i < t.size; ++i)
        seen[static_cast<unsigned char>(t.bytes[i])] = true;
    int missing = 1;
    while (missing < 256 && seen[missing])
        ++missing;
    std::vector<std::string> patterns;
    for (int tries = 0; static_cast<int>(patterns.size()) < PatternsPerLength && tries < 100000;
         ++tries) {
        std::string p(t.bytes + random() % (t.size - length + 1), length);
        if (absent) p.back() = static_cast<char>(missing);
        if (std::find(patterns.begin(), patterns.end(), p) == patterns.end()) patterns.push_back(p);
    }
    return patterns;
}

// Ticks for one batch: every pattern once, `repeat` times over.
std::uint64_t TimeBatch(const RoutineEntry& entry, const std::vector<SearchCall>& calls,
                        int repeat) {
    volatile std::int32_t sink = 0;
    const std::uint64_t t0 = ReadTimeStamp();
    for (int r = 0; r < repeat; ++r)
        for (const SearchCall& call : calls)
            sink = sink + entry.search(call);
    return ReadTimeStamp() - t0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Per routine: the median ticks per batch, and the median of the per-round ratios InstrFL/it.
struct Cell {
    std::vector<double> ticks;
    std::vector<double> ratio;
};

Cell Measure(const char* text, const std::vector<std::string>& patterns, int repeat) {
    std::vector<SearchCall> calls;
    for (const std::string& p : patterns)
        calls.push_back(
            SearchCall{text, p.c_str(), static_cast<std::int32_t>(p.size()), 1, 0, nullptr});
    for (const RoutineEntry* entry : Routines) {
        for (const SearchCall& call : calls) {
            if (entry->search(call) != entry->model(call)) {
                std::fprintf(stderr, "%s gives %d, expected %d, for a pattern of %d bytes\n",
                             entry->name, entry->search(call), entry->model(call),
                             call.patternLength);
                std::exit(1);
            }
        }
    }
    const std::size_t n = Routines.size();
    std::vector<std::vector<double>> ticks(n), ratios(n);
    for (int round = 0; round < Rounds; ++round) {
        std::vector<double> t(n);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t r = (k + static_cast<std::size_t>(round)) % n;
            t[r] = static_cast<double>(TimeBatch(*Routines[r], calls, repeat));
        }
        for (std::size_t r = 0; r < n; ++r) {
            ticks[r].push_back(t[r]);
            ratios[r].push_back(t[0] / t[r]);
        }
    }
    Cell cell;
    for (std::size_t r = 0; r < n; ++r) {
        cell.ticks.push_back(Median(ticks[r]));
        cell.ratio.push_back(Median(ratios[r]));
    }
    return cell;
}

// Geometric means of the ratios over a group of cells, per peer.
struct Group {
    std::vector<double> logSum;
    int count = 0;
    void Add(const Cell& c) {
        if (logSum.empty()) logSum.assign(c.ratio.size(), 0.0);
        for (std::size_t r = 0; r < c.ratio.size(); ++r)
            logSum[r] += std::log(c.ratio[r]);
        ++count;
    }
    double Mean(std::size_t r) const { return std::exp(logSum[r] / count); }
};

void PrintHeader() {
    std::printf("%-34s", "cell (InstrFL / peer)");
    for (std::size_t r = 1; r < Routines.size(); ++r)
        std::printf(" %12s", Routines[r]->name);
    std::printf(" %14s\n", "InstrFL ticks");
}

void PrintRatios(const std::string& label, const std::vector<double>& ratios, double ticks) {
    std::printf("%-34s", label.c_str());
    for (std::size_t r = 1; r < ratios.size(); ++r)
        std::printf(" %12.3f", ratios[r]);
    if (ticks >= 100)
        std::printf(" %14.0f", ticks);
    else if (ticks > 0)
        std::printf(" %14.2f", ticks);
    std::printf("\n");
}

std::vector<double> Means(const Group& g) {
    std::vector<double> m(Routines.size());
    for (std::size_t r = 0; r < m.size(); ++r)
        m[r] = g.Mean(r);
    return m;
}

std::size_t IndexOf(const char* name) {
    for (std::size_t r = 0; r < Routines.size(); ++r)
        if (std::strcmp(Routines[r]->name, name) == 0) return r;
    return 0;
}

void Target(const char* what, double figure, double limit) {
    std::printf("  %-58s %7.3f  (target <= %.2f: %s)\n", what, figure, limit,
                figure <= limit ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) Rounds = std::max(3, std::atoi(argv[1]));
    if (argc > 2) PatternsPerLength = std::max(1, std::atoi(argv[2]));
    if (argc > 3) SourceDir = argv[3];
    PerLength = std::getenv("INSTRBENCH_PROBE_LENGTHS") != nullptr;
    for (const char* name : {"InstrFL", "InstrQV", "strstr", "stringzilla"})
        if (const RoutineEntry* entry = Find(name)) Routines.push_back(entry);
    std::printf("instr_fl_probe: %d rounds, %d patterns per length, %s build\n", Rounds,
                PatternsPerLength, sizeof(void*) == 8 ? "64-bit" : "32-bit");
#if INSTRBENCH_HAVE_STRINGZILLA_PEER
    std::printf("stringzilla: compiled with -mavx2 -mbmi -mbmi2 -mfma; capabilities: %s\n",
                StringZillaBackend());
#else
    std::printf("stringzilla: not built (INSTRBENCH_STRINGZILLA_DIR unset, or not 64-bit x86)\n");
#endif
    std::printf("figures: medians over rounds of per-round ratios InstrFL / peer (below 1: "
                "InstrFL faster)\n\n");

    const std::string sources = ProjectSources(), prose = BenchProse();
    if (sources.size() < 4096 || prose.size() < 1000) {
        std::fprintf(stderr, "cannot read the sources under %s\n", SourceDir.c_str());
        return 1;
    }
    auto realTexts = [&](std::size_t size) {
        std::vector<Text> texts;
        texts.push_back(Place("sources", Repeated(sources, size)));
        texts.push_back(Place("prose", Repeated(prose, size)));
        texts.push_back(Place("dna", Dna(size)));
        texts.push_back(Place("utf8", Utf8(size)));
        return texts;
    };

    PrintHeader();
    // Real texts at 64 KiB and 1 MiB; then 256 B and 4 KiB, repeated to be timed.
    Group real, small, realFound;
    for (std::size_t size :
         {std::size_t{65536}, std::size_t{1} << 20, std::size_t{256}, std::size_t{4096}}) {
        const int repeat = size <= 4096 ? static_cast<int>(65536 / size) / 4 : 1;
        for (const Text& t : realTexts(size)) {
            for (bool absent : {false, true}) {
                Group lengths;
                double ticks = 0;
                for (std::size_t length : Lengths) {
                    const auto patterns =
                        Draw(t, length, absent, static_cast<std::uint32_t>(length * 131 + absent));
                    const Cell cell = Measure(t.bytes, patterns, repeat);
                    lengths.Add(cell);
                    if (PerLength)
                        PrintRatios("  length " + std::to_string(length), cell.ratio,
                                    cell.ticks[0]);
                    (size >= 65536 ? real : small).Add(cell);
                    if (size >= 65536 && !absent) realFound.Add(cell);
                    ticks += cell.ticks[0];
                }
                PrintRatios(t.name + "/" + std::to_string(size) + (absent ? "/absent" : "/found"),
                            Means(lengths), ticks);
            }
        }
    }
    PrintRatios("real texts 64K+1M, geomean", Means(real), 0);
    // An absent pattern ends in a byte the text never holds, which the filter on the last byte
    // never meets: the found ones alone are the harder half.
    PrintRatios("real texts 64K+1M, found only", Means(realFound), 0);
    PrintRatios("real texts 256B+4K, geomean", Means(small), 0);

    // Mainstr, the three patterns summed.
    const Cell mainstr = Measure(Mainstr, {TestSubE, TestSubD, TestSubX}, 200);
    PrintRatios("Mainstr sum", mainstr.ratio, mainstr.ticks[0] / 200);

    // No candidate: prose without the pattern's bytes.
    const Text clean = Place("no_candidate", Repeated(prose, 65536));
    const Cell noCandidate = Measure(clean.bytes, {"#@$%"}, 4);
    PrintRatios("no_candidate/65536 (ticks per block)", noCandidate.ratio,
                noCandidate.ticks[0] / 4 / 4096);
    // The same with a last byte the prose is full of: no candidate still, but the pair filter
    // walks, not the last byte alone.
    const Cell pairWalk = Measure(clean.bytes, {"#@$e"}, 4);
    PrintRatios("no_candidate, pair filter (#@$e)", pairWalk.ratio, pairWalk.ticks[0] / 4 / 4096);

    // aaa...ab in 64 KiB of a, and a pattern whose first and last bytes agree everywhere.
    const Text run = Place("run", std::string(65536, 'a'));
    std::vector<double> adversarial(Routines.size(), 0.0);
    for (std::size_t length : {8u, 16u, 64u}) {
        const Cell c = Measure(run.bytes, {std::string(length - 1, 'a') + "b"}, 4);
        PrintRatios("aaa...ab/65536/" + std::to_string(length), c.ratio, c.ticks[0] / 4);
        for (std::size_t r = 0; r < adversarial.size(); ++r)
            adversarial[r] = std::max(adversarial[r], c.ratio[r]);
        const std::string middle =
            std::string(length / 2, 'a') + "b" + std::string(length - length / 2 - 1, 'a');
        const Cell d = Measure(run.bytes, {middle}, 4);
        PrintRatios("aaa.b.aaa/65536/" + std::to_string(length), d.ratio, d.ticks[0] / 4);
    }

    const std::size_t qv = IndexOf("InstrQV"), libc = IndexOf("strstr"),
                      zilla = IndexOf("stringzilla");
    std::printf("\ntargets (InstrFL / peer):\n");
    Target("real texts 64K+1M, found and absent, lengths 4..64 vs strstr", real.Mean(libc), 0.5);
    Target("real texts 64K+1M, found and absent, lengths 4..64 vs InstrQV", real.Mean(qv), 0.25);
    if (zilla != 0)
        Target("real texts 64K+1M, found and absent, lengths 4..64 vs stringzilla",
               real.Mean(zilla), 1.0);
    Target("Mainstr sum vs InstrQV", mainstr.ratio[qv], 1.0);
    Target("no_candidate ticks per block vs InstrQV", noCandidate.ratio[qv], 1.15);
    Target("aaa...ab in 64 KiB, lengths 8, 16, 64, worst vs strstr", adversarial[libc], 2.0);
    Target("256 B and 4 KiB real texts vs strstr", small.Mean(libc), 1.0);
    return 0;
}
