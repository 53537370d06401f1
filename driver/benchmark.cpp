#include "driver/benchmark.hpp"

#include "console/console.hpp"
#include "driver/report.hpp"

void RunBenchmark(SearchRoutine routineUnderTest, const TimedRoutines& timed) {
    ShowProcessor(1); // its count is not needed: the SSE2 routines run whatever it is
    RunCorrectnessCheck(routineUnderTest);
    RunTimingPhase(timed);
    PrintReport();
}
