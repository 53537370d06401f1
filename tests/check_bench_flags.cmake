# Runs the benchmark with flags that leave nothing to measure, or are wrong. Each must end with a
# non-zero code and a message that names the flag, and leave no output file behind to pass for a
# run; run again over the output file of an earlier run, each must leave that file as it was.
# Then --help, which ends with 0 and names this program's flags before the library's.
# BENCH: the benchmark; SCRATCH: a folder for the output files.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
# case name | flags, split at '!' | what the message must say
set(cases
    "no row|--benchmark_filter=NoSuchRoutine|no row matches --benchmark_filter=NoSuchRoutine"
    "every row filtered out|--benchmark_filter=-.|no row matches --benchmark_filter=-[.]"
    "filter that does not compile|--benchmark_filter=(|no row matches --benchmark_filter=[(]"
    "zero repetitions|--benchmark_repetitions=0|--benchmark_repetitions=0: at least 1"
    "negative repetitions|--benchmark_repetitions=-3|--benchmark_repetitions=-3: at least 1"
    "unknown output format|--benchmark_out_format=xml|--benchmark_out_format=xml: the formats are"
    "unknown console format|--benchmark_format=tsv|--benchmark_format=tsv: the formats are"
    "empty console format|--benchmark_format=|--benchmark_format=: the formats are"
    "unknown time unit|--benchmark_time_unit=xs|--benchmark_time_unit=xs: the units are"
    "text with no value|--text=|--text= gives no file name"
    "text last, no value|--text|--text needs a file name"
    "text before a flag|--text!--benchmark_repetitions=1|--text needs a file name, not the flag --benchmark_repetitions=1")
set(failures "")
set(earlier "{\"context\": \"an earlier run\"}\n")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 flag)
    list(GET fields 2 said)
    string(REPLACE "!" ";" flag "${flag}")
    string(MAKE_C_IDENTIFIER "${name}" file)
    set(json ${SCRATCH}/${file}.json)
    foreach(before "no file" "an earlier run's file")
        file(REMOVE ${json})
        if(before STREQUAL "an earlier run's file")
            file(WRITE ${json} "${earlier}")
        endif()
        # A filter that matches one row, so a case that wrongly runs ends quickly.
        execute_process(COMMAND ${BENCH} "--benchmark_filter=^InstrQV/Mainstr/TestSubE$"
                                --benchmark_min_time=0.0001 --benchmark_out=${json}
                                --benchmark_out_format=json ${flag}
                        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
        set(run "${name} (${flag}, over ${before})")
        if(code EQUAL 0)
            string(APPEND failures "${run}: ended with code 0\n${out}${err}\n")
        elseif(NOT err MATCHES "instrbench_bench: ${said}")
            string(APPEND failures "${run}: the message lacks \"${said}\":\n${out}${err}\n")
        endif()
        if(before STREQUAL "no file" AND EXISTS ${json})
            file(SIZE ${json} size)
            string(APPEND failures "${run}: left ${json} (${size} bytes)\n")
        elseif(before STREQUAL "an earlier run's file")
            if(NOT EXISTS ${json})
                string(APPEND failures "${run}: removed ${json}\n")
            else()
                file(READ ${json} after)
                if(NOT after STREQUAL earlier)
                    string(APPEND failures "${run}: changed ${json} to \"${after}\"\n")
                endif()
            endif()
        endif()
    endforeach()
endforeach()

# --help, among other flags too: this program's flags, one line each, then Google Benchmark's.
execute_process(COMMAND ${BENCH} --benchmark_filter=NoSuchRoutine --help
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    string(APPEND failures "--help ended with ${code}:\n${out}${err}\n")
endif()
foreach(said "\n  --text=FILE +adds" "\n  --peer-width=WIDTH +runs" "\n  --help +prints" "\n  --benchmark_repetitions=N"
             "Google Benchmark's flags:\n.*--benchmark_list_tests")
    if(NOT out MATCHES "${said}")
        string(APPEND failures "--help does not say '${said}':\n${out}${err}\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
