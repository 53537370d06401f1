/*
 * Turns INSTRBENCH_SEED and argv into an Options, or into one line about the first value it
 * refuses. ParseOptions goes through the arguments once, left to right: Value splits off what
 * follows a flag's '=', Number parses and bounds it, and only then is it narrowed into its field.
 * A repeated flag overwrites the earlier value, while routine names add up. After a refusal the
 * fields set so far stay set, so the options are complete only when the result is true.
 */
#include "certify/options.hpp"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string_view>

namespace {

// A whole decimal number from `low` to `high`, or a problem that says what the flag takes.
bool Number(std::string_view flag, std::string_view value, std::uint64_t low, std::uint64_t high,
            const char* takes, std::uint64_t& out, std::string& problem) {
    const std::string given = std::string(flag) + std::string(value);
    const std::string range = std::to_string(low) + " to " + std::to_string(high);
    auto refuse = [&](const std::string& why) {
        // `flag` ends in '=', which substr drops for the second mention: "--rounds=0: out of
        // range; --rounds takes a count of draws, 1 to 1000000000".
        problem = given + ": " + why + "; " + std::string(flag.substr(0, flag.size() - 1)) +
                  " takes " + takes + ", " + range;
        return false;
    };
    if (value.empty()) return refuse("no value");
    // from_chars takes no minus sign for an unsigned type, so this test only gives a clearer
    // message than "not a whole number".
    if (value.front() == '-') return refuse("a negative number");
    std::uint64_t n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    // from_chars leaves n at 0 when the digits exceed 64 bits, so this has to be caught before the
    // range test, which a 0 could pass.
    if (error == std::errc::result_out_of_range) return refuse("too large");
    // "12x" parses as 12 without an error and stops at the x; only the comparison of `end` with
    // the end of the value refuses it.
    if (error != std::errc() || end != value.data() + value.size())
        return refuse("not a whole number");
    if (n < low || n > high) return refuse("out of range");
    out = n;
    return true;
}

// `flag` includes its '=', so a bare "--case" does not match here, while "--case=" matches with an
// empty `out`. `out` is a view into `arg` and owns nothing.
bool Value(std::string_view arg, std::string_view flag, std::string_view& out) {
    if (!arg.starts_with(flag)) return false;
    out = arg.substr(flag.size());
    return true;
}

} // namespace

std::string UsageText() {
    // The ranges and defaults are written out by hand: a change to a bound passed to Number, to a
    // default in Options or to CheckNames has to be repeated here.
    return "usage: instrbench_certify [NAME...] "
           "[--check=known|sweep|tightness|differential|empty|stages] "
           "[--case=K] [--text-align=A] [--pattern-align=B] [--seed=N] [--rounds=N] "
           "[--timeout=S] [--no-fork] [--help]\n"
           "  NAME...            the routines to certify; none: the whole list and the two length "
           "counts\n"
           "  --check=CHECK      one check: known, sweep, tightness, differential, empty or "
           "stages\n"
           "  --case=K           with --check, its case K (0 or more; the differential's round "
           "K)\n"
           "  --text-align=A     only text alignment A (0 to 15)\n"
           "  --pattern-align=B  only pattern alignment B (0 to 15; for a pattern's copy after "
           "the text, the gap)\n"
           "  --seed=N           the differential's seed (0 to 4294967295; INSTRBENCH_SEED, "
           "the time otherwise)\n"
           "  --rounds=N         the differential's draws (1 or more; 100000)\n"
           "  --timeout=S        the most seconds a check may take (1 or more; 120)\n"
           "  --no-fork          every check in this process, for a debugger\n"
           "  --as-sibling       (used by the release build) run as the AddressSanitizer build "
           "beside it\n"
           "  --help             this text\n"
           "Every check runs on this build's machine code and, where the AddressSanitizer build\n"
           "beside it was made, again there; the replay command of a failure names the build\n"
           "that failed. --check, --case and the alignments run only a part of the certificate:\n"
           "its PASS certifies no routine. Exit code: 0 every routine certified (in a part: every\n"
           "routine passed it), 1 one failed or was not checked, 2 bad arguments.\n";
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& problem) {
    if (argc > 0) options.program = argv[0];
    // The seed's sources are applied from weakest to strongest, each overwriting the one before:
    // the time, the environment, then --seed in the loop.
    options.seed = static_cast<std::uint32_t>(std::time(nullptr));
    constexpr std::uint64_t MaxSeed = std::numeric_limits<std::uint32_t>::max();
    // A variable that is set but empty is not the same as an unset one: Number refuses it with "no
    // value". It is checked before the arguments are read, so a bad one is refused even when
    // --seed is given.
    if (const char* seed = std::getenv("INSTRBENCH_SEED")) {
        std::uint64_t n = 0;
        if (!Number("INSTRBENCH_SEED=", seed, 0, MaxSeed, "a seed", n, problem)) return false;
        options.seed = static_cast<std::uint32_t>(n);
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string_view v;
        std::uint64_t n = 0;
        if (Value(arg, "--check=", v)) {
            bool known = false;
            for (const char* check : CheckNames)
                known = known || v == check;
            if (!known) {
                problem =
                    std::string(arg) + ": " + (v.empty() ? "no value" : "no such check") +
                    "; the checks are known, sweep, tightness, differential, empty and stages";
                return false;
            }
            options.check = v;
        } else if (Value(arg, "--case=", v)) {
            // The upper bound is the largest int64_t, so the cast below cannot give a negative
            // number, and -1 keeps its meaning of no case chosen.
            if (!Number("--case=", v, 0, std::numeric_limits<std::int64_t>::max(), "a case number",
                        n, problem))
                return false;
            options.caseIndex = static_cast<std::int64_t>(n);
        } else if (Value(arg, "--text-align=", v)) {
            if (!Number("--text-align=", v, 0, 15, "an alignment", n, problem)) return false;
            options.textAlignment = static_cast<int>(n);
        } else if (Value(arg, "--pattern-align=", v)) {
            if (!Number("--pattern-align=", v, 0, 15, "an alignment", n, problem)) return false;
            options.patternAlignment = static_cast<int>(n);
        } else if (Value(arg, "--seed=", v)) {
            if (!Number("--seed=", v, 0, MaxSeed, "a seed", n, problem)) return false;
            options.seed = static_cast<std::uint32_t>(n);
        } else if (Value(arg, "--rounds=", v)) {
            if (!Number("--rounds=", v, 1, 1000000000, "a count of draws", n, problem))
                return false;
            options.rounds = static_cast<std::int64_t>(n);
        } else if (Value(arg, "--timeout=", v)) {
            if (!Number("--timeout=", v, 1, 1000000, "seconds", n, problem)) return false;
            options.timeout = static_cast<unsigned>(n);
        } else if (arg == "--no-fork") {
            options.fork = false;
        } else if (arg == "--as-sibling") {
            options.asSibling = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after --help, so a bad argument behind it is still refused.
            options.help = true;
        } else if (arg == "--check" || arg == "--case" || arg == "--text-align" ||
                   arg == "--pattern-align" || arg == "--seed" || arg == "--rounds" ||
                   arg == "--timeout") {
            // Has to come before the test for a leading '-', which would call these known flags
            // "no such option".
            problem = std::string(arg) + " needs its value after '=': " + std::string(arg) + "=...";
            return false;
        } else if (arg.starts_with("-")) {
            problem = std::string(arg) + ": no such option";
            return false;
        } else {
            // Names are only collected here, not looked up, so a misspelt routine passes this
            // function.
            options.names.emplace_back(arg);
        }
    }
    // Tested after the loop so that --case may stand before or after its --check.
    if (options.caseIndex >= 0 && options.check.empty()) {
        problem = "--case needs --check: a case number belongs to one check's cases";
        return false;
    }
    return true;
}
