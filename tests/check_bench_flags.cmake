# Runs the benchmark with flags that leave nothing to measure. Each must end with a non-zero code
# and a message that names the flag, and leave no output file behind to pass for a run.
# BENCH: the benchmark; SCRATCH: a folder for the output files.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
# case name | flag | what the message must say
set(cases
    "no row|--benchmark_filter=NoSuchRoutine|no row matches --benchmark_filter=NoSuchRoutine"
    "zero repetitions|--benchmark_repetitions=0|--benchmark_repetitions=0: at least 1"
    "negative repetitions|--benchmark_repetitions=-3|--benchmark_repetitions=-3: at least 1"
    "unknown output format|--benchmark_out_format=xml|--benchmark_out_format=xml: the formats are"
    "unknown console format|--benchmark_format=tsv|--benchmark_format=tsv: the formats are")
set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 flag)
    list(GET fields 2 said)
    string(MAKE_C_IDENTIFIER "${name}" file)
    set(json ${SCRATCH}/${file}.json)
    # A filter that matches one row, so a case that wrongly runs ends quickly.
    execute_process(COMMAND ${BENCH} "--benchmark_filter=^InstrQV/Mainstr/TestSubE$"
                            --benchmark_min_time=0.0001 --benchmark_out=${json}
                            --benchmark_out_format=json ${flag}
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(code EQUAL 0)
        string(APPEND failures "${name} (${flag}): ended with code 0\n${out}${err}\n")
    elseif(NOT err MATCHES "instrbench_bench: ${said}")
        string(APPEND failures "${name} (${flag}): the message lacks \"${said}\":\n${out}${err}\n")
    endif()
    if(EXISTS ${json})
        file(SIZE ${json} size)
        string(APPEND failures "${name} (${flag}): left ${json} (${size} bytes)\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
