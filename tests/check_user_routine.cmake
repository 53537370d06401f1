# A build of the project with routines of one's own, as the README tells it: ROUTINES (files and
# folders, separated by "|") given to INSTRBENCH_USER_ROUTINES and nothing else changed. The
# guard-page sweep and the known answers (routine_list_tests) must pass with them in the list,
# and the benchmark must run a checked, timed row for each of NAMES; with CERTIFY set, the
# certify command must pass for each as well.
string(REPLACE "|" ";" routines "${ROUTINES}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
                        -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release
                        -DINSTRBENCH_TESTS=ON -DINSTRBENCH_WINDOWS_TEST=OFF
                        "-DINSTRBENCH_USER_ROUTINES=${routines}"
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "configure with INSTRBENCH_USER_ROUTINES=${routines} failed:\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target instrbench_bench
                        routine_list_tests
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the benchmark or the sweep did not build with ${routines}:\n${out}${err}")
endif()
execute_process(COMMAND ${BINARY}/tests/routine_list_tests --gtest_brief=1
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "routine_list_tests failed with ${routines} (code ${code}):\n${out}${err}")
endif()
message(STATUS "routine_list_tests: passed")
string(REPLACE "|" ";" names "${NAMES}")
foreach(name IN LISTS names)
    execute_process(COMMAND ${BINARY}/instrbench_bench "--benchmark_filter=^${name}/"
                            --benchmark_min_time=0.0001 --benchmark_repetitions=1
                            --benchmark_enable_random_interleaving=false
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 0 OR NOT out MATCHES "\n${name}/[^\n]*ticks=")
        message(FATAL_ERROR "no checked, timed row for ${name} (code ${code}):\n${out}${err}")
    endif()
    message(STATUS "${name}: benchmarked")
endforeach()

# ---- the certify command's hook ----
# Once this branch holds instrbench_certify (CERTIFY is then set by tests/CMakeLists.txt), each
# routine of one's own is certified in the same build: `instrbench_certify NAME` must pass.
if(CERTIFY)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target instrbench_certify
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "instrbench_certify did not build with ${routines}:\n${out}${err}")
    endif()
    # Beside the program (certify-asan/ holds the AddressSanitizer build it runs as well).
    set(certify ${BINARY}/instrbench_certify)
    foreach(name IN LISTS names)
        execute_process(COMMAND ${certify} ${name} RESULT_VARIABLE code OUTPUT_VARIABLE out
                        ERROR_VARIABLE err)
        if(NOT code EQUAL 0)
            message(FATAL_ERROR "instrbench_certify ${name} failed (code ${code}):\n${out}${err}")
        endif()
        message(STATUS "${name}: certified")
    endforeach()
endif()
