# Every planted fault of tests/faults/ still plants: each patch applies to the code as it is
# committed (the index, which tests/faults/run_faults.sh leaves alone while it runs the tests
# with one fault planted in the working tree, near the lines of others). A patch whose lines the
# code has moved away from plants nothing, and its row in RESULTS.md no longer says what the
# tests catch. GIT: git; SOURCE: the checkout. Outside a git checkout, SKIPPED.
execute_process(COMMAND ${GIT} -C ${SOURCE} rev-parse --is-inside-work-tree
                RESULT_VARIABLE outside OUTPUT_QUIET ERROR_QUIET)
if(outside)
    message("SKIPPED: ${SOURCE} is not a git checkout")
    return()
endif()
file(GLOB patches ${SOURCE}/tests/faults/*.patch)
set(stale "")
foreach(patch IN LISTS patches)
    execute_process(COMMAND ${GIT} -C ${SOURCE} apply --cached --check ${patch}
                    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE why)
    if(failed)
        get_filename_component(name ${patch} NAME)
        string(APPEND stale "${name}: ${why}")
    endif()
endforeach()
list(LENGTH patches count)
if(count EQUAL 0)
    message(FATAL_ERROR "no patches in ${SOURCE}/tests/faults")
endif()
if(stale)
    message(FATAL_ERROR "these faults no longer plant; make them again on today's code:\n${stale}")
endif()
