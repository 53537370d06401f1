# The --text files of instrbench_bench and instrbench_compare: every bad one ends the run with
# code 1 and a message naming the option and the file, before anything is measured; a zero byte
# ends a text with a note saying where; a file longer than the most any workload uses is read
# that far only, and a note gives the bound and the file's size.
# PROGRAM: the tool; KIND: bench or compare; RUNNER: put in front of it (wine), when set;
# WORK_DIR: a scratch folder for the files.
# Each bad case runs with a selection that names nothing, so that a file wrongly taken ends the
# run at once (with code 1, but another message).
if(KIND STREQUAL "bench")
    set(tool instrbench_bench)
    set(before "--benchmark_filter=^NoSuchRow$")
elseif(KIND STREQUAL "compare")
    set(tool instrbench_compare)
    set(before InstrQV strstr "--workload=^NoSuchWorkload$")
else()
    message(FATAL_ERROR "KIND is bench or compare, not '${KIND}'")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/one ${WORK_DIR}/two)
set(dir ${WORK_DIR})
set(failures "")

# A zero byte cannot be held in a CMake string; truncate writes them, as the tail it adds.
find_program(TRUNCATE truncate)
file(WRITE ${dir}/empty.txt "")
file(WRITE ${dir}/plain.txt "some text\n")
file(WRITE ${dir}/one/same.txt "one\n")
file(WRITE ${dir}/two/same.txt "two\n")
file(WRITE ${dir}/same_txt "three\n")

# name | exit code | what stderr says (a regular expression) | arguments, split at '!'
set(cases
    "folder|1|--text: the text file ${dir}/one is a folder|--text=${dir}/one"
    "folder, separate value|1|--text: the text file ${dir}/one is a folder|--text!${dir}/one"
    "missing file|1|--text: cannot open the text file ${dir}/absent.txt|--text=${dir}/absent.txt"
    "path through a file|1|--text: cannot open the text file ${dir}/plain.txt/x|--text=${dir}/plain.txt/x"
    "empty file|1|--text: the text file ${dir}/empty.txt is empty|--text=${dir}/empty.txt"
    "no value|1|--text= gives no|--text="
    "value missing at the end|1|--text needs a|--text"
    "an option for a value|1|--text needs a [a-z ]+, not the [a-z]+ --text=${dir}/plain.txt|--text!--text=${dir}/plain.txt"
    "same base name|1|--text=${dir}/one/same.txt and --text=${dir}/two/same.txt both give a text named file_same_txt|--text=${dir}/one/same.txt!--text=${dir}/two/same.txt"
    "same name once made safe|1|--text=${dir}/one/same.txt and --text=${dir}/same_txt both give a text named file_same_txt|--text=${dir}/one/same.txt!--text=${dir}/same_txt"
    "same file twice|1|--text=${dir}/plain.txt is given twice|--text=${dir}/plain.txt!--text=${dir}/plain.txt")
if(TRUNCATE)
    file(WRITE ${dir}/zero_first.txt "")
    execute_process(COMMAND ${TRUNCATE} -s 4 ${dir}/zero_first.txt)
    file(APPEND ${dir}/zero_first.txt "abc")
    # Three gigabytes of zeros, sparse: refused after one block, not read whole.
    file(WRITE ${dir}/zeros.bin "")
    execute_process(COMMAND ${TRUNCATE} -s 3G ${dir}/zeros.bin)
    list(APPEND cases
         "zero byte first|1|--text: the text file ${dir}/zero_first.txt starts with a zero byte|--text=${dir}/zero_first.txt"
         "three gigabytes of zeros|1|--text: the text file ${dir}/zeros.bin starts with a zero byte|--text=${dir}/zeros.bin")
else()
    message(STATUS "no truncate: the cases with zero bytes are left out")
endif()
# Unreadable: chmod takes the reading away, except from root, who reads it all the same.
file(WRITE ${dir}/unreadable.txt "text\n")
file(CHMOD ${dir}/unreadable.txt PERMISSIONS OWNER_WRITE)
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${dir}/unreadable.txt RESULT_VARIABLE readable
                OUTPUT_QUIET ERROR_QUIET)
if(readable EQUAL 0)
    message(STATUS "unreadable.txt can be read (root): the permission case is left out")
else()
    list(APPEND cases
         "unreadable|1|--text: cannot open the text file ${dir}/unreadable.txt|--text=${dir}/unreadable.txt")
endif()

foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 code)
    list(GET fields 2 said)
    list(GET fields 3 arguments)
    string(REPLACE "!" ";" arguments "${arguments}")
    execute_process(COMMAND ${RUNNER} ${PROGRAM} ${before} ${arguments} RESULT_VARIABLE got
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT got STREQUAL code)
        string(APPEND failures "${name} (${arguments}): ended with ${got}, not ${code}:\n${out}${err}\n")
    elseif(NOT err MATCHES "${tool}: [^\n]*${said}")
        string(APPEND failures "${name} (${arguments}): stderr lacks '${said}':\n${out}${err}\n")
    endif()
endforeach()

# Texts that are read, and the notes on what they leave out: the tool runs one workload of the
# text, whose row must be in its output.
# name | file | what stderr says, or !NOTE for no note
set(bound 1048576)
string(REPEAT "0123456789abcde\n" 65536 lines) # the bound exactly
file(WRITE ${dir}/bound.txt "${lines}")
file(WRITE ${dir}/past_bound.txt "${lines}x")
set(read
    "as long as the bound|bound.txt|!NOTE"
    "a byte past the bound|past_bound.txt|note: read the first ${bound} bytes of ${dir}/past_bound.txt \\(of 1048577\\): no workload uses more")
if(TRUNCATE)
    file(WRITE ${dir}/zero_inside.txt "line\nmore")
    execute_process(COMMAND ${TRUNCATE} -s 14 ${dir}/zero_inside.txt)
    file(APPEND ${dir}/zero_inside.txt "tail\n")
    # Three gigabytes with text at the front, sparse: read to the bound only.
    file(WRITE ${dir}/huge.txt "${lines}${lines}")
    execute_process(COMMAND ${TRUNCATE} -s 3G ${dir}/huge.txt)
    list(APPEND read
         "a zero byte inside|zero_inside.txt|note: ${dir}/zero_inside.txt holds a zero byte at offset 9: the text ends there"
         "three gigabytes|huge.txt|note: read the first ${bound} bytes of ${dir}/huge.txt \\(of 3221225472\\)")
endif()
foreach(case IN LISTS read)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 file)
    list(GET fields 2 said)
    string(MAKE_C_IDENTIFIER "${file}" text)
    if(KIND STREQUAL "bench")
        set(row "InstrQV/real_file_${text}_found_geomean/4096")
        set(run "--benchmark_filter=^${row}$" --benchmark_min_time=0.0001
                --benchmark_repetitions=1)
    else()
        set(row "real_file_${text}_found8/4096")
        set(run InstrQV InstrRef "--workload=^${row}$" --rounds=3 --processes=1)
    endif()
    execute_process(COMMAND ${RUNNER} ${PROGRAM} ${run} --text=${dir}/${file} RESULT_VARIABLE got
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
    # The comparison ends with 3 on a contended host, having measured.
    if(NOT (got EQUAL 0 OR (KIND STREQUAL "compare" AND got EQUAL 3)))
        string(APPEND failures "${name} (${file}): ended with ${got}:\n${out}${err}\n")
    elseif(NOT out MATCHES "${row}")
        string(APPEND failures "${name} (${file}): no row ${row}:\n${out}${err}\n")
    elseif(said STREQUAL "!NOTE" AND err MATCHES "note: [^\n]*${file}")
        string(APPEND failures "${name} (${file}): a note where none is due:\n${err}\n")
    elseif(NOT said STREQUAL "!NOTE" AND NOT err MATCHES "${said}")
        string(APPEND failures "${name} (${file}): stderr lacks '${said}':\n${err}\n")
    endif()
endforeach()

# The peak memory of the three-gigabyte runs, where GNU time can tell it: far below the file's
# size (reading it whole took twice that). Each run reads the text and ends with code 1 on the
# selection that names nothing, before it would measure anything.
find_program(GNU_TIME time PATHS /usr/bin NO_DEFAULT_PATH)
if(TRUNCATE AND GNU_TIME AND NOT RUNNER)
    foreach(file huge.txt zeros.bin)
        execute_process(COMMAND ${GNU_TIME} -v ${PROGRAM} ${before} --text=${dir}/${file}
                        RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if(NOT got EQUAL 1)
            string(APPEND failures "${file}: ended with ${got}, not 1:\n${err}\n")
        elseif(NOT err MATCHES "Maximum resident set size \\(kbytes\\): ([0-9]+)")
            message(STATUS "${GNU_TIME} -v gave no peak memory:\n${err}")
        elseif(CMAKE_MATCH_1 GREATER 1048576)
            string(APPEND failures "${file}: a peak of ${CMAKE_MATCH_1} KiB, over 1 GiB\n${err}\n")
        endif()
    endforeach()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
