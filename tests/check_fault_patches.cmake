# Every planted fault of tests/faults/ still plants: each patch applies to the tree as it is
# now, or is planted already (tests/faults/run_faults.sh runs the tests with one in place).
# A patch whose lines the code has moved away from plants nothing, and its row in RESULTS.md no
# longer says what the tests catch. GIT: git; SOURCE: the checkout. Outside a git checkout,
# SKIPPED.
execute_process(COMMAND ${GIT} -C ${SOURCE} rev-parse --is-inside-work-tree
                RESULT_VARIABLE outside OUTPUT_QUIET ERROR_QUIET)
if(outside)
    message("SKIPPED: ${SOURCE} is not a git checkout")
    return()
endif()
file(GLOB patches ${SOURCE}/tests/faults/*.patch)
set(stale "")
foreach(patch IN LISTS patches)
    execute_process(COMMAND ${GIT} -C ${SOURCE} apply --check ${patch}
                    RESULT_VARIABLE forward OUTPUT_QUIET ERROR_VARIABLE why)
    if(forward)
        execute_process(COMMAND ${GIT} -C ${SOURCE} apply --check -R ${patch}
                        RESULT_VARIABLE planted OUTPUT_QUIET ERROR_QUIET)
        if(planted)
            get_filename_component(name ${patch} NAME)
            string(APPEND stale "${name}: ${why}")
        endif()
    endif()
endforeach()
list(LENGTH patches count)
if(count EQUAL 0)
    message(FATAL_ERROR "no patches in ${SOURCE}/tests/faults")
endif()
if(stale)
    message(FATAL_ERROR "these faults no longer plant; make them again on today's code:\n${stale}")
endif()
