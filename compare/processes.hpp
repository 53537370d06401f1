// The parent's measurement: this program started again as --processes measuring children (and
// more for the workloads short of quiet rounds), each with a fresh address layout, their lines
// read into every task's rounds.
#pragma once

#include "compare/options.hpp"
#include "compare/rounds.hpp"
#include "compare/statistics.hpp"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// Every task's rounds from the children into `measurement`, for no longer than the time limit
// (measurement.ran, .stopped and .stoppedLater say what it cut), with a progress line on standard
// error while it is a terminal. ExitDone; ExitWrongResult when a child found a wrong result;
// ExitBadInput, having said which, when a child failed otherwise (its exit code, or output that
// does not read as a child's lines). `ready` is how long this program took to make its
// workloads: a child takes about as long before it measures.
int MeasureInProcesses(int argc, char** argv, const Options& options, const Routine& a,
                       const Routine& b, const std::vector<const Task*>& tasks,
                       std::chrono::steady_clock::duration ready, Measurement& measurement);

// The progress line while process k of n measures `workloads` workloads: "process 2 of 8, 14
// workloads, about 30 s left", or "at most" when `secondsLeft` is only the time limit's.
std::string ProgressText(int k, int n, std::size_t workloads, double secondsLeft, bool atMost);
