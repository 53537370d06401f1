// The child's lines and their reading: each line's shape is written once, below, and both its
// writer and its reader go by it.
#include "compare/protocol.hpp"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

// Each line's shape, for std::snprintf and (the round line) std::sscanf alike; its first word
// names its kind.
constexpr char TaskShape[] = "task %s %zu %zu\n";
constexpr char RoundShape[] = "round %d %d %llu %llu %llu %llu %llu\n";
constexpr char StoppedShape[] = "stopped\n";
constexpr char EndShape[] = "end %s\n";
constexpr char Enough[] = "enough";
constexpr char Contended[] = "contended";

// The line `shape` gives with `values`.
template <typename... Values> std::string Line(const char* shape, Values... values) {
    std::string line(static_cast<std::size_t>(std::snprintf(nullptr, 0, shape, values...)), '\0');
    std::snprintf(line.data(), line.size() + 1, shape, values...);
    return line;
}

// The first word of `shape`: the kind of line it gives.
std::string Kind(const char* shape) {
    return std::string(shape, std::strcspn(shape, " \n"));
}

} // namespace

Round MakeRound(int self, int placement, const std::uint64_t (&ticks)[5]) {
    return Round{self, placement, ticks[0],
                 static_cast<double>(ticks[1]) * static_cast<double>(ticks[4]),
                 static_cast<double>(ticks[2]) * static_cast<double>(ticks[3])};
}

std::string TaskLine(const std::string& workload, std::size_t calls, std::size_t perSample) {
    return Line(TaskShape, workload.c_str(), calls, perSample);
}

std::string RoundLine(int self, int placement, const std::uint64_t (&ticks)[5]) {
    return Line(
        RoundShape, self, placement, static_cast<unsigned long long>(ticks[0]),
        static_cast<unsigned long long>(ticks[1]), static_cast<unsigned long long>(ticks[4]),
        static_cast<unsigned long long>(ticks[2]), static_cast<unsigned long long>(ticks[3]));
}

std::string StoppedLine() {
    return StoppedShape;
}

std::string EndLine(bool enough) {
    return Line(EndShape, enough ? Enough : Contended);
}

bool ParseChild(const std::string& output, std::vector<ProcessTask>& tasks) {
    std::istringstream lines(output);
    std::string line;
    std::size_t begun = 0; // the tasks whose task line was read
    bool open = false;     // the last of them still waits for its end line
    while (std::getline(lines, line)) {
        // A Windows child's lines end in "\r\n".
        line.erase(line.find_last_not_of(" \t\r") + 1);
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == Kind(TaskShape)) {
            // The workload and the counts are for a person reading the lines: the parent knows
            // its tasks and their order.
            if (open || begun == tasks.size()) return false;
            ++begun;
            open = true;
        } else if (kind == Kind(RoundShape)) {
            int self = 0, placement = 0;
            unsigned long long read[5];
            if (!open || std::sscanf(line.c_str(), RoundShape, &self, &placement, &read[0],
                                     &read[1], &read[4], &read[2], &read[3]) != 7)
                return false;
            const std::uint64_t ticks[5] = {read[0], read[1], read[2], read[3], read[4]};
            tasks[begun - 1].rounds.push_back(MakeRound(self, placement, ticks));
        } else if (kind == Kind(StoppedShape)) {
            if (!open || line + "\n" != StoppedLine()) return false;
            tasks[begun - 1].stopped = true;
        } else if (kind == Kind(EndShape)) {
            const std::string ended = line + "\n";
            const bool enough = ended == EndLine(true);
            if (!open || (!enough && ended != EndLine(false))) return false;
            tasks[begun - 1].enough = enough;
            open = false;
        }
    }
    return !open && begun == tasks.size();
}
