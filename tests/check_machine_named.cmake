# The machine named: the JSON of the comparison (COMPARE, with RUNNER in front of it when set,
# such as wine) and of the benchmark (BENCH, when given) holds every field of the machine and the
# build in its "context", and the header the tool prints shows each as "key: value". Then
# --peer-width: a bad value is refused by name; where the C library has one width (msvcrt) every
# width but native is refused; elsewhere avx2 and sse2 run at that width as the library itself
# reports it, the user's GLIBC_TUNABLES kept. Where the tool's own reading shows no AVX-512 for the
# library, the avx2 check is skipped, saying so.
cmake_minimum_required(VERSION 3.25)
set(run_compare ${RUNNER} ${COMPARE})
file(MAKE_DIRECTORY ${WORK_DIR})
set(fields date_utc processor processor_family processor_model vector_extensions compiler
           build_type flags revision c_library peer_width)
set(short InstrQV InstrRef "--workload=^Mainstr/sum$" --rounds=3 --processes=1)
set(row "--benchmark_filter=^strstr/Mainstr/TestSubE$" --benchmark_min_time=0.0001
        --benchmark_repetitions=1)

# Runs the comparison (`tool` compare) or the benchmark (bench) with the arguments after `json`,
# writing its JSON to `json`; sets `out` to what it printed and `context` to the JSON's context.
function(run_tool tool json)
    file(REMOVE ${json})
    if(tool STREQUAL "compare")
        execute_process(COMMAND ${run_compare} ${short} --json ${json} ${ARGN}
                        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
        set(ok "^(0|3)$") # a contended host ends with 3 and still reports
    else()
        execute_process(COMMAND ${BENCH} ${row} --benchmark_out=${json}
                                --benchmark_out_format=json ${ARGN}
                        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
        set(ok "^0$")
    endif()
    if(NOT code MATCHES "${ok}" OR NOT EXISTS ${json})
        message(FATAL_ERROR "${tool} ${ARGN} ended with ${code}:\n${out}${err}")
    endif()
    file(READ ${json} text)
    string(JSON context ERROR_VARIABLE bad GET "${text}" context)
    if(bad)
        message(FATAL_ERROR "${tool}'s JSON has no context (${bad}):\n${text}")
    endif()
    set(out "${out}${err}" PARENT_SCOPE) # Google Benchmark prints its header on standard error
    set(context "${context}" PARENT_SCOPE)
endfunction()

# Sets `value` to the context's field `key`, failing when it is missing or empty.
function(field key)
    string(JSON got ERROR_VARIABLE missing GET "${context}" ${key})
    if(missing OR got STREQUAL "")
        message(FATAL_ERROR "the context has no '${key}':\n${context}")
    endif()
    set(value "${got}" PARENT_SCOPE)
endfunction()

set(tools compare)
if(BENCH)
    list(APPEND tools bench)
endif()
foreach(tool IN LISTS tools)
    set(json ${WORK_DIR}/machine_${tool}.json)
    run_tool(${tool} ${json})
    set(keys ${fields})
    if(tool STREQUAL "compare")
        list(APPEND keys revision_a revision_b)
    endif()
    foreach(key IN LISTS keys)
        field(${key})
        string(FIND "${out}" "\n${key}: ${value}\n" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${tool}'s header has no line '${key}: ${value}':\n${out}")
        endif()
    endforeach()
    # The forms of the fields.
    # key => the form of its value
    foreach(check
            "date_utc=>^[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]Z$"
            "processor_family=>^[0-9]+$" "processor_model=>^[0-9]+$"
            "vector_extensions=>^(sse2|none)( |$)"
            "revision=>^([0-9a-f]+( \\+ uncommitted changes)?|unknown .*)$"
            "build_type=>^(Release|Debug|RelWithDebInfo|MinSizeRel|none given)$")
        string(REPLACE "=>" ";" check "${check}")
        list(GET check 0 key)
        list(GET check 1 form)
        field(${key})
        if(NOT value MATCHES "${form}")
            message(FATAL_ERROR "${tool}'s ${key} is '${value}', not of the form ${form}")
        endif()
    endforeach()
    if(tool STREQUAL "compare")
        field(revision)
        set(revision "${value}")
        foreach(side revision_a revision_b)
            field(${side})
            if(NOT value STREQUAL "this build, ${revision}")
                message(FATAL_ERROR "${side} is '${value}', not 'this build, ${revision}'")
            endif()
        endforeach()
    endif()
    field(peer_width)
    set(native_${tool} "${value}")
    field(vector_extensions)
    set(extensions "${value}")
endforeach()

# A bad value, and none, refused by name with code 1, before anything runs.
foreach(value avx512 AVX2 "")
    execute_process(COMMAND ${run_compare} ${short} "--peer-width=${value}"
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(said "--peer-width takes native, avx2 or sse2, not '${value}'")
    if(value STREQUAL "")
        set(said "--peer-width needs a value, and --peer-width= gives none")
    endif()
    string(FIND "${err}" "${said}" at)
    if(NOT code EQUAL 1 OR at EQUAL -1 OR out MATCHES "B/A")
        message(FATAL_ERROR "compare --peer-width=${value} ended with ${code}, not 1 saying '${said}':\n${out}${err}")
    endif()
    if(BENCH)
        execute_process(COMMAND ${BENCH} ${row} "--peer-width=${value}"
                        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
        string(FIND "${err}" "instrbench_bench: --peer-width takes native, avx2 or sse2, not '${value}'" at)
        if(NOT code EQUAL 1 OR at EQUAL -1 OR out MATCHES "strstr/")
            message(FATAL_ERROR "bench --peer-width=${value} ended with ${code}, not 1 naming the value:\n${out}${err}")
        endif()
    endif()
endforeach()

# A library with one width: any other is refused, saying so.
if(native_compare MATCHES "^native \\(asked native; the C library has one width")
    execute_process(COMMAND ${run_compare} ${short} --peer-width=avx2
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 1 OR NOT err MATCHES "--peer-width=avx2: [^\n]* has one width for its searches")
        message(FATAL_ERROR "--peer-width=avx2 on a library of one width ended with ${code}:\n${out}${err}")
    endif()
    return()
endif()

# sse2 on every x86 processor this runs on; the user's tunable stays beside the masks.
foreach(tool IN LISTS tools)
    run_tool(${tool} ${WORK_DIR}/machine_${tool}_sse2.json --peer-width=sse2)
    field(peer_width)
    if(NOT value MATCHES "^sse2 \\(asked sse2; the C library reports active: sse2(\\)|;)")
        message(FATAL_ERROR "${tool} --peer-width=sse2 says '${value}'")
    endif()
endforeach()
set(ENV{GLIBC_TUNABLES} "glibc.malloc.tcache_count=5")
run_tool(compare ${WORK_DIR}/machine_compare_kept.json --peer-width=sse2)
unset(ENV{GLIBC_TUNABLES})
field(peer_width)
string(FIND "${value}" "GLIBC_TUNABLES=glibc.malloc.tcache_count=5:glibc.cpu.hwcaps=-AVX512F," at)
if(at EQUAL -1)
    message(FATAL_ERROR "the user's GLIBC_TUNABLES is not kept beside the masks: '${value}'")
endif()

# avx2: only where the processor and the system run AVX-512 and AVX2, by the tool's own reading
# (the part of vector_extensions before what the system leaves off); there glibc counts AVX-512
# as active at native width.
string(REGEX REPLACE " \\(off in the system: .*" "" enabled "${extensions}")
string(REPLACE " " ";" enabled "${enabled}")
foreach(needed avx2 avx512f avx512bw avx512vl)
    if(NOT needed IN_LIST enabled)
        message("SKIPPED: this machine runs no ${needed} (vector_extensions '${extensions}'), so "
                "--peer-width=avx2 would show nothing")
        return()
    endif()
endforeach()
if(NOT native_compare MATCHES "^avx512 \\(asked native; the C library reports active: ")
    message(FATAL_ERROR "the processor runs AVX-512, yet the native peer_width says '${native_compare}'")
endif()
foreach(tool IN LISTS tools)
    run_tool(${tool} ${WORK_DIR}/machine_${tool}_avx2.json --peer-width=avx2)
    field(peer_width)
    if(NOT value MATCHES "^avx2 \\(asked avx2; the C library reports active: [^;)]*avx2" OR
       value MATCHES "active: [^;)]*avx512")
        message(FATAL_ERROR "${tool} --peer-width=avx2 says '${value}': AVX-512 is active for the library")
    endif()
    string(FIND "${out}" "\npeer_width: ${value}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${tool}'s header does not say 'peer_width: ${value}':\n${out}")
    endif()
endforeach()
