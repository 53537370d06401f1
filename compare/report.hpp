// The report of a comparison: its table, and the same figures as JSON (--json).
#pragma once

#include "compare/options.hpp"
#include "compare/rounds.hpp"
#include "compare/statistics.hpp"

#include <string>
#include <vector>

// On standard output: what was compared and how, a B/A and an A/A row for each workload, what
// the verdicts mean, and whether the host was contended.
void PrintTable(const Options& options, const Routine& a, const Routine& b,
                const Measurement& measurement, const std::vector<Figure>& figures);

// The figures as a JSON array into the file `path`; false when it cannot be written.
bool WriteJson(const std::string& path, const Options& options, const std::vector<Figure>& figures);
