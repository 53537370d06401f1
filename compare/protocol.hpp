// The lines a measuring child prints on its standard output for the parent, and the parent's
// reading of them. For each task the child measures, in the order it measures them:
//
//   task <workload> <calls> <calls per sample; 0 when the stop came before the task>
//   round <1 in an A/A round, else 0> <placement> <probe> <A> <A> <other> <other>   (each round)
//   stopped                                      (when the time limit's end stopped its rounds)
//   end <enough | contended>
//
// The round line's figures are ticks: the probe's, A's two samples and the other's two (B's, or
// A's again in an A/A round). The end line says whether every placement kept the rounds asked
// for on the child's own floor. Output without a task's end line is a failed child's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One round: the probe, and the products of A's two samples and of the other's (B, or A again in
// the A/A rounds), in ticks squared.
struct Round {
    int self; // 1 in an A/A round
    int placement;
    std::uint64_t probe;
    double a, other;
};

// One round from its samples in ticks, as a round takes them (compare/rounds.cpp): 0 the probe,
// 1 and 4 A, 2 and 3 the other.
Round MakeRound(int self, int placement, const std::uint64_t (&ticks)[5]);

// One process's rounds of one task, read from its lines.
struct ProcessTask {
    std::vector<Round> rounds;
    bool enough = false;  // its end line's word: every placement kept the rounds asked for
    bool stopped = false; // the time limit's end came before the rounds asked for were taken
};

// The lines, each with its line end: a task's first, one for each of its rounds (`ticks` as
// MakeRound takes them), and its last.
std::string TaskLine(const std::string& workload, std::size_t calls, std::size_t perSample);
std::string RoundLine(int self, int placement, const std::uint64_t (&ticks)[5]);
std::string StoppedLine();
std::string EndLine(bool enough);

// Reads one child's lines into `tasks`, one for each task it measured, in the order it measured
// them. False when the output is not as the child writes it: a round line that does not read,
// a round or stopped line outside a task, a task without its end line, or more or fewer tasks
// than `tasks` holds.
// Lines of no kind here are passed over.
bool ParseChild(const std::string& output, std::vector<ProcessTask>& tasks);
