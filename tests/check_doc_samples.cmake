# The samples of output that the pages show are what the programs print: the README's run of
# PROGRAM (the first block under "## A run, line by line") and the certificate's run of
# `CERTIFY InstrQV` (the first plain block under "## Running it" in docs/certificate.md, when
# CERTIFY is given). What a run may change is left out of the comparison: the processor's banner
# line, the figures of the program's report, the certificate's compiler, times, seed and build
# folder, and the lines of detail that a sample shortens to "...".

cmake_minimum_required(VERSION 3.25) # a list keeps its empty lines; while(TRUE) holds

# Drops the first line of `text` (the processor's banner).
function(without_first_line text out)
    string(FIND "${text}" "\n" end)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${text}" ${end} -1 text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The first ``` block (not ```sh) after `heading` in `file`, as a list of lines.
function(sample_block file heading out)
    file(READ ${file} text)
    string(FIND "${text}" "${heading}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${file} has no \"${heading}\"")
    endif()
    string(SUBSTRING "${text}" ${at} -1 text)
    # Fences in order: a block with a language (```sh) is passed over whole.
    while(TRUE)
        string(FIND "${text}" "\n```" fence)
        if(fence EQUAL -1)
            message(FATAL_ERROR "${file}: no plain block after \"${heading}\"")
        endif()
        math(EXPR after "${fence} + 4")
        string(SUBSTRING "${text}" ${after} -1 text)
        if(text MATCHES "^\n")
            string(SUBSTRING "${text}" 1 -1 text)
            break()
        endif()
        string(FIND "${text}" "\n```" close) # the end of the block with a language
        math(EXPR after "${close} + 4")
        string(SUBSTRING "${text}" ${after} -1 text)
    endwhile()
    string(FIND "${text}" "\n```" end)
    string(SUBSTRING "${text}" 0 ${end} text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Lines of `text` with what a run may change masked by `rules` ("regex=>replacement").
function(masked text out)
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "\r" "" text "${text}")
    foreach(rule IN LISTS ARGN)
        string(REPLACE "=>" ";" rule "${rule}")
        list(GET rule 0 pattern)
        list(GET rule 1 replacement)
        string(REGEX REPLACE "${pattern}" "${replacement}" text "${text}")
    endforeach()
    string(REPLACE "\n" ";" lines "${text}")
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# Each line of `shown` equals the next of `printed`; a shown "        ..." stands for the indented
# detail lines that follow there.
function(expect_sample name shown printed)
    set(k 0)
    list(LENGTH printed count)
    foreach(line IN LISTS shown)
        if(line MATCHES "^ +\\.\\.\\.$")
            while(k LESS count)
                list(GET printed ${k} next)
                if(NOT next MATCHES "^        ")
                    break()
                endif()
                math(EXPR k "${k} + 1")
            endwhile()
            continue()
        endif()
        if(NOT k LESS count)
            message(FATAL_ERROR "${name}: the sample shows more than the program prints, from:\n${line}")
        endif()
        list(GET printed ${k} got)
        if(NOT line STREQUAL got)
            message(FATAL_ERROR "${name}: the sample differs from the program's output at line ${k}:\n  shown:   ${line}\n  printed: ${got}")
        endif()
        math(EXPR k "${k} + 1")
    endforeach()
    # The program may end with an empty line that the block does not show.
    while(k LESS count)
        list(GET printed ${k} rest)
        if(NOT rest STREQUAL "")
            message(FATAL_ERROR "${name}: the program prints more than the sample shows, from:\n${rest}")
        endif()
        math(EXPR k "${k} + 1")
    endwhile()
endfunction()

# The program: the banner is this machine's, the figures are this run's.
sample_block(${README} "## A run, line by line" shown)
execute_process(COMMAND ${PROGRAM} INPUT_FILE /dev/null OUTPUT_VARIABLE printed RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ended with ${code}")
endif()
without_first_line("${shown}" shown)
without_first_line("${printed}" printed)
set(report_rules "\n-?[0-9]+\t =>\nN\t " "= -?[0-9]+ %=>= N %")
masked("${shown}" shown ${report_rules})
masked("${printed}" printed ${report_rules})
expect_sample("README.md, a run" "${shown}" "${printed}")

# The certificate of InstrQV, where it is built.
if(CERTIFY)
    sample_block(${CERTIFICATE} "## Running it" shown)
    execute_process(COMMAND ${CERTIFY} InstrQV OUTPUT_VARIABLE printed RESULT_VARIABLE code
                    ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "${CERTIFY} InstrQV ended with ${code}:\n${printed}${err}")
    endif()
    # The sample is the default build's run, on the machine code and under AddressSanitizer
    # beside it; a sanitizer build (AddressSanitizer only) prints another shape.
    if(NOT printed MATCHES "then under AddressSanitizer")
        message(STATUS "docs/certificate.md: not this build's shape (no AddressSanitizer build beside it): not compared")
        return()
    endif()
    # The first line names this build's compiler, the seed and the build folder.
    set(certify_rules "^instrbench_certify: [^,\n]*, =>instrbench_certify: COMPILER, "
        "\\([0-9]+\\.[0-9]+ s\\)=>(T s)" "seed [0-9]+=>seed N"
        "in [0-9]+\\.[0-9]+ s=>in T s"
        "AddressSanitizer \\([^)\n]*/certify-asan/=>AddressSanitizer (BUILD/certify-asan/")
    masked("${shown}" shown ${certify_rules})
    masked("${printed}" printed ${certify_rules})
    expect_sample("docs/certificate.md, InstrQV" "${shown}" "${printed}")
endif()
