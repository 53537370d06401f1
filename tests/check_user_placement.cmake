# Routines of one's own placed as ours are, in a build of their own: examples/my_search.cpp and
# tests/placed_user/two_entries.cpp (two entries, one helper) given to INSTRBENCH_USER_ROUTINES,
# and, in a git checkout, INSTRBENCH_BASELINE=HEAD, which adds MySearch@HEAD and our routines at
# HEAD. The placed copies must start where they were built to (placement_tests), be the list's
# code (check_placed_code.sh, with OBJDUMP set), and the comparison must time each routine of
# one's own at every placement, as it names them in its header.
set(routines "examples/my_search.cpp;tests/placed_user/two_entries.cpp")
set(baseline "")
execute_process(COMMAND git -C ${SOURCE} rev-parse --verify --quiet HEAD
                RESULT_VARIABLE no_git OUTPUT_QUIET ERROR_QUIET)
if(no_git)
    message(STATUS "${SOURCE} is not a git checkout: no baseline of the routines")
else()
    set(baseline HEAD)
endif()
file(REMOVE_RECURSE ${BINARY})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
                        -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release
                        -DINSTRBENCH_TESTS=ON -DINSTRBENCH_WINDOWS_TEST=OFF
                        "-DINSTRBENCH_USER_ROUTINES=${routines}"
                        "-DINSTRBENCH_BASELINE=${baseline}"
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "configure with INSTRBENCH_USER_ROUTINES=${routines} failed:\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --parallel 4
                        --target instrbench_compare placement_tests
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the comparison did not build with ${routines}:\n${out}${err}")
endif()

execute_process(COMMAND ${BINARY}/tests/placement_tests --gtest_brief=1
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "placement_tests failed with ${routines} (code ${code}):\n${out}${err}")
endif()
message(STATUS "placement_tests: passed")

# Each file's copies against the list's object; every copy of the files of one's own must be
# among those compared.
if(OBJDUMP)
    execute_process(COMMAND sh ${SOURCE}/tests/check_placed_code.sh ${OBJDUMP}
                            ${BINARY}/placed_code.txt
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(compared user_examples_my_search_cpp_at8 user_tests_placed_user_two_entries_cpp_at40)
    if(baseline)
        list(APPEND compared user_HEAD_examples_my_search_cpp_at24 InstrQV_HEAD_at8 InstrFL_HEAD_at40)
    endif()
    foreach(id IN LISTS compared)
        if(NOT out MATCHES "(^|\n)${id}: the list's code, ")
            set(code "${code}; ${id} not compared")
        endif()
    endforeach()
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "the placed copies are not the list's code (${code}):\n${out}${err}")
    endif()
    message(STATUS "placed code: the list's")
else()
    message(STATUS "no objdump: the placed code is not compared")
endif()

# The comparison's header names where each copy landed; a contended host may end the run with
# 3 instead of 0.
set(pairs "MySearch|InstrQV" "PlacedEveryByte|PlacedFirstByte")
if(baseline)
    list(APPEND pairs "MySearch@HEAD|MySearch")
endif()
foreach(pair IN LISTS pairs)
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 a)
    list(GET pair 1 b)
    execute_process(COMMAND ${BINARY}/instrbench_compare ${a} ${b} --workload=^Mainstr/sum$
                            --rounds=3 --processes=1
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REGEX MATCH "[0-9]+ placements \\([^\n]*" header "${out}")
    if(NOT (code EQUAL 0 OR code EQUAL 3) OR
       NOT header MATCHES "^4 placements \\(${a} at 0 8 24 40; ${b} at 0 8 24 40 bytes")
        message(FATAL_ERROR "${a} against ${b} was not timed at every placement (${code}):\n${out}${err}")
    endif()
    message(STATUS "${a} against ${b}: ${header}")
endforeach()
file(REMOVE_RECURSE ${BINARY})
