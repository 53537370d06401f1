// The options of instrbench_compare, read from its command line.
#include "compare/options.hpp"

#include "corpus/workloads.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

void Usage() {
    std::fprintf(stderr, "usage: instrbench_compare A B [--workload REGEX] [--json FILE] "
                         "[--fail-if-slower=PCT] [--text=FILE]... [--rounds=N] [--processes=N] "
                         "[--placements=N] [--contended-above=X] [--stay] [--time-limit=S] "
                         "[--peer-width=native|avx2|sse2] [--help]\n");
}

namespace {

// The options a user gives, one line each in --help, RANGE in it standing for `range`. The
// parent gives its children --child, --probe-steps, --probe-floor, --only, --deadline and --stop
// as well; --help names them in one line.
struct OptionLine {
    const char* option;
    const char* says;
    const Range* range = nullptr;
};
const OptionLine UserOptions[] = {
    {"--workload REGEX", "workloads whose names REGEX finds (default: Mainstr/sum, Mainstr/sum_x,"
                         " real-text sets below 1 MiB)"},
    {"--json FILE", "writes the machine and the figures to FILE as JSON"},
    {"--fail-if-slower=PCT", "ends with code 4 when B is over PCT % (0 or more) slower on a "
                             "workload whose verdict is slower, or when it cannot decide on one "
                             "(contended, no figure, a placement short of rounds)"},
    {"--text=FILE", "adds a text: FILE's first TEXTBOUND bytes at most, up to a zero byte; "
                    "repeatable"},
    {"--rounds=N", "kept rounds per placement per process, RANGE (ROUNDS)", &RoundsRange},
    {"--processes=N", "measuring processes, RANGE (PROCESSES)", &ProcessesRange},
    {"--placements=N", "placements of each routine used, RANGE (every one built)",
     &PlacementsRange},
    {"--contended-above=X", "drops rounds whose probe took over X (1 or more) times the lowest "
                            "(1.15)"},
    {"--stay", "keeps each process's rounds on the processor it started on"},
    {"--time-limit=S",
     "seconds the whole run may take, RANGE, counted from its start; the measuring ends "
     "a tenth of them (at most 0.5 s) before (TIMELIMIT)",
     &TimeLimitRange},
    {"--peer-width=WIDTH", "runs the C library's peers (strstr, memmem) at native, avx2 or sse2 "
                           "width (glibc only; native)"},
    {"--help", "prints this and ends with code 0"},
};

// The options that take a value, in the order they are tried, with what the value is.
struct ValueOption {
    const char* name;
    const char* value;
};
const ValueOption ValueOptions[] = {
    {"--workload", "REGEX"}, {"--json", "FILE"},
    {"--text", "FILE"},      {"--fail-if-slower", "PCT"},
    {"--time-limit", "S"},   {"--contended-above", "X"},
    {"--rounds", "N"},       {"--processes", "N"},
    {"--placements", "N"},   {"--child", "K"},
    {"--probe-steps", "N"},  {"--probe-floor", "N"},
    {"--only", "I,J,..."},   {"--deadline", "MS"},
    {"--stop", "MS"},
};
// Tried after them; an entry of its own, so the table above keeps its columns.
const ValueOption PeerWidthOption = {"--peer-width", "WIDTH"};

// Whether `arg` is `name`, alone or as `name=...`.
bool IsOption(const char* arg, const char* name) {
    const std::size_t length = std::strlen(name);
    return std::strncmp(arg, name, length) == 0 && (arg[length] == '\0' || arg[length] == '=');
}

// The value of --name=value or --name value, advancing `i` past a separate value. False, having
// said so, when it is missing: --name= or --name last, or another option after it (--name=VALUE
// takes any value, one that starts with -- too).
bool TakeValue(int argc, char** argv, int& i, const ValueOption& option, std::string& value) {
    const char* arg = argv[i];
    const std::size_t length = std::strlen(option.name);
    const char* after = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg[length] == '=') {
        value = arg + length + 1;
    } else if (after && std::strncmp(after, "--", 2) != 0) {
        value = after;
        ++i;
    } else {
        value.clear();
    }
    if (!value.empty()) return true;
    if (arg[length] == '=')
        std::fprintf(stderr, "instrbench_compare: %s needs a value, and %s gives none (%s=%s)\n",
                     option.name, arg, option.name, option.value);
    else if (after && std::strncmp(after, "--", 2) == 0)
        std::fprintf(stderr, "instrbench_compare: %s needs a value, not the option %s (%s=%s)\n",
                     option.name, after, option.name, option.value);
    else
        std::fprintf(stderr, "instrbench_compare: %s needs a value (%s=%s)\n", option.name,
                     option.name, option.value);
    return false;
}

// A whole number from `least` to `most` in digits alone: no sign, space, fraction or exponent.
bool ParseWhole(const std::string& text, std::uint64_t least, std::uint64_t most,
                std::uint64_t& number) {
    const char* const end = text.data() + text.size();
    const auto [stop, failed] = std::from_chars(text.data(), end, number);
    return failed == std::errc() && stop == end && number >= least && number <= most;
}

// A number from `least` to `most`, both finite: "nan" and "inf" lie outside, and one too large
// for a double does not parse.
bool ParseReal(const std::string& text, double least, double most, double& number) {
    const char* const end = text.data() + text.size();
    const auto [stop, failed] = std::from_chars(text.data(), end, number);
    return failed == std::errc() && stop == end && number >= least && number <= most;
}

// Task indices separated by commas, each a whole number.
bool ParseIndices(const std::string& text, std::vector<std::size_t>& indices) {
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        std::uint64_t index = 0;
        if (!ParseWhole(text.substr(from, comma - from), 0, std::numeric_limits<std::size_t>::max(),
                        index))
            return false;
        indices.push_back(static_cast<std::size_t>(index));
        if (comma == text.size()) return true;
        from = comma + 1;
    }
}

bool Refuse(const char* option, const char* what, const std::string& value) {
    std::fprintf(stderr, "instrbench_compare: %s takes %s, not '%s'\n", option, what,
                 value.c_str());
    return false;
}

std::string RangeText(const Range& range) {
    return std::to_string(range.least) + " to " + std::to_string(range.most);
}

// Reads the value of `option` into `options`; false, having said why, when it is not one.
bool TakeOption(const char* option, const std::string& value, Options& options) {
    const std::string_view name = option;
    std::uint64_t whole = 0;
    if (name == "--workload") {
        options.workload = value;
    } else if (name == "--json") {
        options.json = value;
    } else if (name == "--text") {
        options.textFiles.push_back(value);
    } else if (name == "--fail-if-slower") {
        // Not a number is no percentage: a gate of NaN would never trip.
        if (!ParseReal(value, 0, std::numeric_limits<double>::max(), options.failIfSlower))
            return Refuse(option, "a percentage of 0 or more", value);
    } else if (name == "--time-limit") {
        if (!ParseReal(value, static_cast<double>(TimeLimitRange.least),
                       static_cast<double>(TimeLimitRange.most), options.timeLimit))
            return Refuse(option, ("seconds, " + RangeText(TimeLimitRange)).c_str(), value);
    } else if (name == "--contended-above") {
        if (!ParseReal(value, 1, std::numeric_limits<double>::max(), options.contendedAbove))
            return Refuse(option, "a factor of 1 or more", value);
    } else if (name == "--rounds" || name == "--processes" || name == "--placements") {
        const Range& range = name == "--rounds"      ? RoundsRange
                             : name == "--processes" ? ProcessesRange
                                                     : PlacementsRange;
        if (!ParseWhole(value, range.least, range.most, whole))
            return Refuse(option, ("a count from " + RangeText(range)).c_str(), value);
        (name == "--rounds"      ? options.rounds
         : name == "--processes" ? options.processes
                                 : options.placements) = static_cast<int>(whole);
        options.processesGiven = options.processesGiven || name == "--processes";
    } else if (name == "--child") {
        if (!ParseWhole(value, 0, 100000, whole))
            return Refuse(option, "a count from 0 to 100000", value);
        options.child = static_cast<int>(whole);
    } else if (name == "--probe-steps" || name == "--probe-floor") {
        if (!ParseWhole(value, 1, std::numeric_limits<std::uint64_t>::max(), whole))
            return Refuse(option, "a count of 1 or more", value);
        (name == "--probe-steps" ? options.probeSteps : options.probeFloor) = whole;
    } else if (name == "--only") {
        options.only.clear();
        if (!ParseIndices(value, options.only))
            return Refuse(option, "task indices separated by commas", value);
    } else if (name == "--peer-width") {
        if (!ParsePeerWidth(value, options.peerWidth))
            return Refuse(option, "native, avx2 or sse2", value);
    } else if (name == "--deadline") {
        // Milliseconds from now in the steady clock: as long as the longest time limit.
        if (!ParseWhole(value, 1, 1000000000, whole))
            return Refuse(option, "milliseconds from 1 to 1000000000", value);
        options.deadline = whole;
    } else if (name == "--stop") {
        // Milliseconds from now in the steady clock, within the longest time limit.
        if (!ParseWhole(value, 1, TimeLimitRange.most * 1000, whole))
            return Refuse(
                option,
                ("milliseconds from 1 to " + std::to_string(TimeLimitRange.most * 1000)).c_str(),
                value);
        options.stop = whole;
    }
    return true;
}

} // namespace

void Help() {
    std::printf("usage: instrbench_compare A B [OPTION]...\n"
                "Is routine B faster or slower than routine A, and by how much, on each "
                "workload.\n");
    for (const OptionLine& line : UserOptions) {
        std::string says = line.says;
        // The defaults and the bound as the program has them, so the help cannot go stale.
        const Options defaults;
        char timeLimit[32];
        std::snprintf(timeLimit, sizeof timeLimit, "%g", defaults.timeLimit);
        const std::pair<const char*, std::string> values[] = {
            {"TEXTBOUND", std::to_string(TextFileBound)},
            {"ROUNDS", std::to_string(defaults.rounds)},
            {"PROCESSES", std::to_string(defaults.processes)},
            {"TIMELIMIT", timeLimit},
            {"RANGE", line.range ? RangeText(*line.range) : std::string()}};
        for (const auto& [name, value] : values) {
            const std::size_t at = says.find(name);
            if (at != std::string::npos) says.replace(at, std::strlen(name), value);
        }
        std::printf("  %-22s %s\n", line.option, says.c_str());
    }
    std::printf("  --child, --probe-steps, --probe-floor, --only, --deadline, --stop: given to "
                "the measuring processes\n");
    std::printf("  --probe-floor=N        also the parent's: the lowest probe, in ticks, it starts "
                "from (1: every round contended, for tests)\n");
    std::printf("Exit codes: 0 measured, 1 bad input, 2 a wrong result, 3 a contended host (4 "
                "with --fail-if-slower), 4 --fail-if-slower tripped or could not decide.\n");
}

bool ParseOptions(int argc, char** argv, Options& options) {
    options.read = std::chrono::steady_clock::now();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            options.help = true;
            return true;
        }
    }
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const ValueOption* taken = nullptr;
        for (const ValueOption& option : ValueOptions)
            if (IsOption(arg, option.name)) taken = &option;
        if (IsOption(arg, PeerWidthOption.name)) taken = &PeerWidthOption;
        if (taken) {
            std::string value;
            if (!TakeValue(argc, argv, i, *taken, value) ||
                !TakeOption(taken->name, value, options))
                return false;
        } else if (std::strcmp(arg, "--stay") == 0) {
            options.stay = true;
        } else if (arg[0] == '-' && arg[1] == '-') {
            std::fprintf(stderr, "instrbench_compare: unknown option %s\n", arg);
            return false;
        } else {
            names.push_back(arg);
        }
    }
    if (const std::string same = SameTextNames(options.textFiles); !same.empty()) {
        std::fprintf(stderr, "instrbench_compare: %s\n", same.c_str());
        return false;
    }
    if (names.size() != 2) {
        std::fprintf(stderr, "instrbench_compare: give two routines, A and B\n");
        return false;
    }
    options.a = names[0];
    options.b = names[1];
    return true;
}
