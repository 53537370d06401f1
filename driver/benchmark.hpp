#pragma once

#include "driver/check.hpp"
#include "driver/timing.hpp"

// One benchmark run up to the key wait: the processor banner, the correctness check of
// `routineUnderTest`, the timing of `timed`, and the report. A failing case changes nothing
// that follows it.
void RunBenchmark(SearchRoutine routineUnderTest, const TimedRoutines& timed);
