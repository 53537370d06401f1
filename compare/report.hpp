// The report of a comparison: its table, and the same figures as JSON (--json).
#pragma once

#include "compare/options.hpp"
#include "compare/rounds.hpp"
#include "compare/statistics.hpp"
#include "console/machine.hpp"

#include <string>
#include <vector>

// The machine and the build the report names: MachineFields, then the revision of each side
// (revision_a, revision_b: "this build, " and the build's revision, or for "<name>@<revision>"
// the commit the build resolved the revision to) and the library peers' width (peer_width, the
// text RunPeersAt gave).
std::vector<MachineField> ReportContext(const Options& options, const std::string& peerWidth);

// On standard output: what was compared and how, the machine (`context`, a "key: value" line
// each), a B/A and an A/A row for each workload, what the verdicts mean, and whether the host
// was contended.
void PrintTable(const Options& options, const Routine& a, const Routine& b,
                const Measurement& measurement, const std::vector<Figure>& figures,
                const std::vector<MachineField>& context);

// Whether the file `path` takes writing, tried before anything is measured: opened for appending,
// so that a file already there keeps what it holds, and taken away again when the try made it.
// False, with the system's reason in `why`, when it cannot be opened.
bool CanWriteJson(const std::string& path, std::string& why);

// Into the file `path`, a JSON object: "context", `context`'s fields as strings, and "figures",
// an array of the figures; false when it cannot be written.
bool WriteJson(const std::string& path, const Options& options, const std::vector<Figure>& figures,
               const std::vector<MachineField>& context);
