// instrbench: proves the SSE2 block search InstrQV against the reference search on 44 cases,
// times it against a skip-table search and a library search in processor cycles, and prints a
// compact report. Takes no input but the closing key press; always ends with exit code 0.
#include "console/console.hpp"
#include "driver/benchmark.hpp"
#include "platform/platform.hpp"
#include "search/search.hpp"

int main() {
    StartConsole();
    RunBenchmark(InstrQV, TimedRoutines{BMOrsDB, InString, InstrQV});
    WaitForKey();
    EndProcess(0);
}
