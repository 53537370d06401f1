// instrbench_compare's command line: the options it takes, the usage line, and the codes it
// ends with.
#pragma once

#include "routines/peer_width.hpp"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Exit codes, also in the README.
enum : int {
    ExitDone = 0,        // measured; every verdict as printed
    ExitBadInput = 1,    // a usage error, a name not in the list, a pattern matching nothing
    ExitWrongResult = 2, // A or B returned a wrong result: nothing of it was timed
    ExitContended = 3,   // too few uncontended rounds within the limit: the figures are not trusted
    // --fail-if-slower: B is slower by more than the percentage on a workload whose verdict is
    // slower, or a workload is contended, has no figure or a placement short of rounds (an
    // undecided verdict passes)
    ExitSlower = 4,
};

struct Options {
    std::string a, b;
    std::string workload; // regex; empty: the program's workload and the real-text summaries
    std::string json;
    std::vector<std::string> textFiles;
    double failIfSlower = -1; // per cent; below 0: no gate
    // Kept rounds per placement per process, and the processes. Where a routine's code stands
    // in each process's address layout moves it by a few per cent (InstrQV against an identical
    // copy: a placement's median 0.97 in one run, 1.03 in the next), and a process's rounds share
    // its layout, so more processes with fewer rounds each (8 x 10 against 5 x 15, in the same
    // time) give each placement more layouts to be measured over.
    int rounds = 10;
    int processes = 8;
    // Whether --processes was given: then exactly that many measure every workload, none more
    // within the budget (compare/processes.cpp).
    bool processesGiven = false;
    int placements = 0; // 0: every placement built
    int child = -1;     // the child's index, in a child process
    // In a child: the probe's steps, the lowest probe the processes before it saw, the tasks to
    // measure (indices among the chosen ones; empty: all), and the milliseconds after which it
    // tries no more rounds than asked for (0: no such time), and those after which it starts
    // no round at all: the time limit's end (0: none).
    std::uint64_t probeSteps = 0, probeFloor = 0;
    std::vector<std::size_t> only;
    std::uint64_t deadline = 0;
    std::uint64_t stop = 0;
    // When the command line was read: --deadline and --stop count from it, so that a child's
    // start-up (drawing the texts' patterns) is inside them.
    std::chrono::steady_clock::time_point read;
    // A round whose probe took this many times the lowest probe of any process ran on a
    // contended host and is dropped.
    double contendedAbove = 1.15;
    bool stay = false; // every round on the processor the child started on
    bool help = false; // --help: print the options and end
    // --peer-width: the width the C library's peers run at (routines/peer_width.hpp).
    PeerWidth peerWidth = PeerWidth::Native;
    // Seconds of measuring, after which no process and no round starts; before it, the first
    // processes share it evenly, each trying no more rounds than asked for once its share is
    // spent, and processes for workloads short of quiet rounds start only within it.
    double timeLimit = 60;
};

// The ranges the counts and the time limit are held to, for the parser and --help alike.
struct Range {
    std::uint64_t least, most;
};
// 3 kept rounds at a placement are the fewest that set a process's figure; a thousand are a
// hundred times the default.
inline constexpr Range RoundsRange{3, 1000};
// Every process starts the program again and draws the texts' patterns (a quarter of a second
// a text), and an interval narrows with the square root of the rounds: 200 processes give it a
// fifth of the width of the default 8.
inline constexpr Range ProcessesRange{1, 200};
// The offsets past a 64-byte line a routine can be built at: no more than 64 differ.
inline constexpr Range PlacementsRange{1, 64};
// A second to a day.
inline constexpr Range TimeLimitRange{1, 86400};

// The A/A check has half as many rounds: it only has to show the noise.
inline int AgainstItselfRounds(int rounds) {
    return std::max(3, (rounds + 1) / 2);
}

// The usage line, on standard error.
void Usage();

// The usage line and every option with what it does, a line each, on standard output.
void Help();

// Reads the command line into `options`. False, having said why on standard error (the option
// and its value), when an option is unknown, its value missing or wrong (a number that does not
// parse or lies outside the option's range), two --text files give texts of one name, or A and
// B are not both given. With --help anywhere, true with `options.help` set and nothing else read.
bool ParseOptions(int argc, char** argv, Options& options);
