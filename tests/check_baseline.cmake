# INSTRBENCH_BASELINE in a build of its own: a revision that does not exist stops the configure
# and is named; real revisions list their routines as <name>@<revision>, which the paired
# comparison times against today's; and a routine that a revision lacks is named as missing, by
# the configure and by the comparison. Each configure says that the revisions stay in the cache
# and how to clear them; a configure that names none keeps them, and an empty value clears them.
execute_process(COMMAND git -C ${SOURCE} rev-list --max-parents=0 HEAD
                RESULT_VARIABLE no_git OUTPUT_VARIABLE roots ERROR_QUIET
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(no_git)
    message("SKIPPED: ${SOURCE} is not a git checkout, so it has no other revision")
    return()
endif()
string(REGEX REPLACE "\n.*" "" root "${roots}")
string(SUBSTRING ${root} 0 7 root)
file(REMOVE_RECURSE ${BINARY})

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY}/unknown -G ${GENERATOR}
                        -DCMAKE_CXX_COMPILER=${CXX} -DINSTRBENCH_TESTS=OFF
                        -DINSTRBENCH_BASELINE=no-such-revision
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX REPLACE "[ \n]+" " " err "${err}") # CMake wraps its messages
if(code EQUAL 0 OR NOT err MATCHES "'no-such-revision', which is not a revision")
    message(FATAL_ERROR "an unknown revision was not refused by name (${code}):\n${out}${err}")
endif()

execute_process(COMMAND git -C ${SOURCE} rev-parse --short=12 HEAD OUTPUT_VARIABLE head
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY}/known -G ${GENERATOR}
                        -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release
                        -DINSTRBENCH_TESTS=OFF "-DINSTRBENCH_BASELINE=HEAD;${root}"
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "configure with HEAD and ${root} as baselines failed:\n${out}${err}")
endif()
execute_process(COMMAND git -C ${SOURCE} cat-file -e ${root}:search/instr_fl.cpp
                RESULT_VARIABLE lacks OUTPUT_QUIET ERROR_QUIET)

# The lines every configure of that build prints for its baselines, with the routines each
# revision lacks (none at HEAD; InstrFL where the first commit came before it). `said` gets what
# is missing from `out` of a configure named `configure`.
function(baseline_lines configure out said)
    set(missing "")
    foreach(revision HEAD ${root})
        execute_process(COMMAND git -C ${SOURCE} rev-parse ${revision} OUTPUT_VARIABLE commit
                        OUTPUT_STRIP_TRAILING_WHITESPACE)
        set(listed "-- instrbench: baseline ${revision} (${commit}), from INSTRBENCH_BASELINE (kept in this build's cache for every later configure; -DINSTRBENCH_BASELINE= clears it): InstrQV")
        set(lacked "\n-- instrbench: baseline ${revision} lacks InstrFL (it has no search/instr_fl.cpp): no InstrFL@${revision}\n")
        string(FIND "${out}" "${listed}" at)
        if(at EQUAL -1)
            string(APPEND missing "${configure} does not say \"${listed}\"\n")
        endif()
        string(FIND "${out}" "${lacked}" at)
        if(revision STREQUAL root AND lacks AND at EQUAL -1)
            string(APPEND missing "${configure} does not say \"${lacked}\"\n")
        elseif(NOT (revision STREQUAL root AND lacks) AND out MATCHES "baseline ${revision} lacks")
            string(APPEND missing "${configure} names a routine that ${revision} has as lacking\n")
        endif()
    endforeach()
    set(${said} "${missing}" PARENT_SCOPE)
endfunction()
baseline_lines("the configure with HEAD and ${root}" "${out}" missing)
if(missing)
    message(FATAL_ERROR "${missing}${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY}/known --target instrbench_compare
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "instrbench_compare did not build with the baselines:\n${out}${err}")
endif()
set(compare ${BINARY}/known/instrbench_compare)

# HEAD's InstrQV against today's: the same code, so no verdict but "undecided" is expected,
# though a contended host may end the run with 3 instead of 0.
execute_process(COMMAND ${compare} InstrQV@HEAD InstrQV --workload=^Mainstr/sum$ --rounds=3
                        --processes=1 --placements=2
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT (code EQUAL 0 OR code EQUAL 3) OR NOT out MATCHES "A = InstrQV@HEAD")
    message(FATAL_ERROR "InstrQV@HEAD against InstrQV did not run (${code}):\n${out}${err}")
endif()
# The header names the commit HEAD was resolved to for side A (taken before the configure), and
# this build for side B.
if(NOT out MATCHES "\nrevision_a: HEAD = ${head}\n" OR NOT out MATCHES "\nrevision_b: this build, ")
    message(FATAL_ERROR "the header does not give HEAD's commit ${head} for A and this build for B:\n${out}")
endif()
execute_process(COMMAND ${compare} InstrQV@${root} InstrQV --workload=^Mainstr/sum$ --rounds=3
                        --processes=1 --placements=1
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT (code EQUAL 0 OR code EQUAL 3))
    message(FATAL_ERROR "InstrQV@${root} against InstrQV did not run (${code}):\n${out}${err}")
endif()

if(lacks)
    execute_process(COMMAND ${compare} InstrFL@${root} InstrFL
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 1 OR NOT err MATCHES "revision ${root} .*has no search/instr_fl.cpp")
        message(FATAL_ERROR "a routine the revision lacks was not named (${code}):\n${out}${err}")
    endif()
endif()

# A later configure that names no revision keeps both; one with an empty value lists none.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY}/known
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
baseline_lines("a configure again without INSTRBENCH_BASELINE" "${out}" missing)
if(NOT code EQUAL 0 OR missing)
    message(FATAL_ERROR "${missing}(${code})\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY}/known -DINSTRBENCH_BASELINE=
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR out MATCHES "instrbench: baseline ")
    message(FATAL_ERROR "-DINSTRBENCH_BASELINE= did not clear the baselines (${code}):\n${out}${err}")
endif()
file(REMOVE_RECURSE ${BINARY})
