// The certificate's command line. Every value is checked before anything runs: a number that
// does not parse or does not fit, a missing value, a negative one, an unknown option or check
// gives a message that names the argument, and the program ends with code 2, never an abort.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* CheckNames[] = {"known",        "sweep", "tightness",
                                      "differential", "empty", "stages"};
// Each check as its line names it, in CheckNames' order.
constexpr const char* CheckTitles[] = {"known answers", "sweep",         "tightness",
                                       "differential",  "empty pattern", "stages"};

struct Options {
    std::string program = "instrbench_certify"; // as called, for the replay commands
    std::vector<std::string> names;             // empty: the whole list
    std::string check;                          // empty: every check
    std::int64_t caseIndex = -1; // with --check: one case (a round, for the differential)
    int textAlignment = -1, patternAlignment = -1;
    std::uint32_t seed = 0;
    std::int64_t rounds = 100000;
    unsigned timeout = 120; // a check takes 25 s at most here, under AddressSanitizer
    bool fork = true;
    bool help = false;
    // Run as the AddressSanitizer build beside a release one: only the check lines of each
    // routine, which the release program prints under its own.
    bool asSibling = false;
};

// Reads argv into `options` (the seed from INSTRBENCH_SEED, or the time, unless --seed is
// given). On a problem returns false with `problem` set: one line that names the argument.
bool ParseOptions(int argc, char** argv, Options& options, std::string& problem);

// The usage line and what each option does, for --help and after a problem.
std::string UsageText();
