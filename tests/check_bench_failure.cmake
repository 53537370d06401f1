# Runs the benchmark with its wrong-on-purpose routine: the run must end with code 1, name the
# wrong value on that routine's rows, count each wrong row once however many repetitions it
# failed, and still time the right routines.
execute_process(COMMAND ${BENCH} "--benchmark_filter=^(wrong_on_purpose|InstrQV)/Mainstr/TestSub[ED]$"
                        --benchmark_min_time=0.0001 --benchmark_repetitions=3
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(code EQUAL 0)
    message(FATAL_ERROR "a wrong routine's run ended with code 0:\n${out}${err}")
endif()
if(NOT out MATCHES "wrong_on_purpose/Mainstr/TestSubE[^\n]*wrong result from wrong_on_purpose: 2422, expected 2421")
    message(FATAL_ERROR "the wrong row does not say what it got and expected:\n${out}${err}")
endif()
if(NOT out MATCHES "InstrQV/Mainstr/TestSubE_median[^\n]*ticks=")
    message(FATAL_ERROR "the right routine was not timed:\n${out}${err}")
endif()
if(NOT err MATCHES "instrbench_bench: 2 row\\(s\\) returned a wrong result")
    message(FATAL_ERROR "two wrong rows, three repetitions each, are not counted as 2 rows:\n${err}")
endif()
