# Runs PROGRAM, built with the registrations of refused_entries.cpp, and checks that it refuses
# each of them by name on stderr, with the reason, and ends with code 2 before doing anything
# else.
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 2)
    message(FATAL_ERROR "${PROGRAM} ended with ${code}, not 2\nstdout:\n${out}\nstderr:\n${err}")
endif()
# name|a phrase of its reason
set(refused
    "negative_bound|a read bound cannot be negative"
    "head_too_large|the harness places at most"
    "empty_length_range|is empty"
    "twice|the name is given to 2 entries"
    "Naive/v2|'/' parts the benchmark's row names"
    "Naive@fast|no baseline revision \"fast\""
    "Naive~x|'~' names a variant build"
    "Naive v2|a space does not pass as it is"
    "-Naive|begins with '-'"
    "|has no name")
foreach(row IN LISTS refused)
    string(FIND "${row}" "|" bar)
    string(SUBSTRING "${row}" 0 ${bar} name)
    math(EXPR after "${bar} + 1")
    string(SUBSTRING "${row}" ${after} -1 reason)
    string(FIND "${err}" "entry \"${name}\": " at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${PROGRAM} did not refuse \"${name}\" by name:\n${err}")
    endif()
    string(SUBSTRING "${err}" ${at} -1 rest)
    string(FIND "${rest}" "\n" end)
    string(SUBSTRING "${rest}" 0 ${end} line)
    string(FIND "${line}" "${reason}" said)
    if(said EQUAL -1)
        message(FATAL_ERROR "${PROGRAM} refused \"${name}\" without saying \"${reason}\":\n${line}")
    endif()
endforeach()
# Each refused name is told the characters a name may hold.
string(FIND "${err}" "the name may hold only letters, digits, '_', '-' and '.'" rule)
if(rule EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} did not give the characters a name may hold:\n${err}")
endif()
message(STATUS "refused by name, code 2:\n${err}")
