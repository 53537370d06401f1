// The options of instrbench_compare, read from its command line.
#include "compare/options.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

void Usage() {
    std::fprintf(stderr, "usage: instrbench_compare A B [--workload REGEX] [--json FILE] "
                         "[--fail-if-slower=PCT] [--text=FILE]... [--rounds=N] [--processes=N] "
                         "[--placements=N] [--contended-above=X] [--stay] [--time-limit=S]\n");
}

namespace {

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

} // namespace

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
