# Runs PROGRAM, built with the registrations of refused_entries.cpp, and checks that it refuses
# each of them by name on stderr and ends with code 2 before doing anything else.
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 2)
    message(FATAL_ERROR "${PROGRAM} ended with ${code}, not 2\nstdout:\n${out}\nstderr:\n${err}")
endif()
foreach(name negative_bound head_too_large empty_length_range twice)
    string(FIND "${err}" "entry \"${name}\": " at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${PROGRAM} did not refuse ${name} by name:\n${err}")
    endif()
endforeach()
message(STATUS "refused by name, code 2:\n${err}")
