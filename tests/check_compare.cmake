# Runs instrbench_compare (COMPARE, with RUNNER in front of it when set, such as wine) and checks
# what it says. MODE=short: a short comparison prints its table and JSON; it may end with code 3
# on a contended host, never otherwise; one with no room above the probe's floor ends with 3.
# MODE=bad_input: each bad input ends with code 1 and a message that names it (the --text files
# are check_text_input.cmake's), a --json file that cannot be written before anything is measured,
# and --help ends with 0. MODE=wrong (COMPARE the selftest build): a wrong routine ends the run
# with code 2 before anything is timed. MODE=time_limit: the limit holds whatever the processes
# and rounds asked for, and the report says that it cut the run.
set(run ${RUNNER} ${COMPARE})

function(expect_failure code pattern)
    execute_process(COMMAND ${run} ${ARGN} RESULT_VARIABLE got OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    if(NOT got EQUAL code)
        message(FATAL_ERROR "'${ARGN}' ended with ${got}, not ${code}:\n${out}${err}")
    endif()
    if(NOT "${err}" MATCHES "${pattern}")
        message(FATAL_ERROR "'${ARGN}' does not say '${pattern}':\n${out}${err}")
    endif()
    if("${out}" MATCHES "B/A")
        message(FATAL_ERROR "'${ARGN}' printed figures:\n${out}")
    endif()
endfunction()

# Fails when the line under `out`'s table says the time limit cut the run while every process and
# every round asked for ran: a process started after them that it stopped short cut nothing.
function(expect_true_cut out)
    if(out MATCHES "cut the run: ([0-9]+) of ([0-9]+) processes ran, [0-9]+ stopped short; ([0-9]+) of the ([0-9]+) rounds")
        if(CMAKE_MATCH_1 EQUAL CMAKE_MATCH_2 AND CMAKE_MATCH_3 EQUAL CMAKE_MATCH_4)
            message(FATAL_ERROR "the run is said to be cut, yet all it asked for ran:\n${out}")
        endif()
    endif()
endfunction()

if(MODE STREQUAL "short")
    set(json ${WORK_DIR}/compare_short.json)
    file(REMOVE ${json})
    execute_process(COMMAND ${run} InstrQV InstrRef "--workload=^(Mainstr/sum|real_dna_found8/4096)$"
                            --rounds=5 --processes=2 --json ${json}
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT (code EQUAL 0 OR code EQUAL 3))
        message(FATAL_ERROR "the comparison ended with ${code}:\n${out}${err}")
    endif()
    if(err MATCHES "placements built")
        message(FATAL_ERROR "a run without --placements has a note on them:\n${err}")
    endif()
    # A row has its figure, or on a contended host, with too few quiet rounds kept (the other
    # tests run beside this one), "n/a" and why, marked contended.
    foreach(workload Mainstr/sum real_dna_found8/4096)
        if(NOT out MATCHES "${workload} +B/A +([0-9.]+ [^\n]+(slower|faster|undecided|contended)|n/a \\([0-9]+ kept rounds, [0-9]+ needed\\)[^\n]+contended)\n +A/A ")
            message(FATAL_ERROR "no B/A and A/A rows for ${workload}:\n${out}${err}")
        endif()
    endforeach()
    # The ratio's direction is checked only where no processor can turn it: InstrRef compares
    # byte by byte what InstrQV compares 16 bytes at a time, so on any processor it takes at
    # least twice as long. (A library peer such as strstr is no yardstick: glibc's AVX-512
    # strstr runs faster than InstrQV where it is dispatched, and slower where it is not.)
    if(NOT out MATCHES "Mainstr/sum +B/A +([2-9]|[1-9][0-9]+)\\." AND
       NOT out MATCHES "Mainstr/sum +B/A +n/a [^\n]+contended\n")
        message(FATAL_ERROR "InstrRef against InstrQV on Mainstr/sum is not 2 or more:\n${out}")
    endif()
    file(READ ${json} text)
    string(JSON count LENGTH "${text}" figures)
    if(NOT count EQUAL 4)
        message(FATAL_ERROR "the JSON holds ${count} figures, not 4:\n${text}")
    endif()
    foreach(field workload ratio low high verdict)
        string(JSON value ERROR_VARIABLE missing GET "${text}" figures 0 ${field})
        if(missing)
            message(FATAL_ERROR "the JSON's figures have no '${field}':\n${text}")
        endif()
    endforeach()
    # With a floor of one tick (the option the measuring processes are given) every round counts
    # as contended, on any host: more processes are tried for the workload as long as the time
    # limit leaves room, more than as many again as --processes, and the run still says
    # contended, in its verdict and exit code. (--contended-above=1 alone keeps the round with
    # the lowest probe and any that tie it: how many is the host's to say.)
    execute_process(COMMAND ${run} InstrQV InstrRef "--workload=^Mainstr/sum$" --rounds=3
                            --processes=1 --probe-floor=1 --time-limit=10
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 3)
        message(FATAL_ERROR "a run without room above the floor ended with ${code}, not 3:\n${out}${err}")
    endif()
    if(NOT out MATCHES "1 processes \\(and ([2-9]|[1-9][0-9]+) more for the workloads short of quiet rounds\\)")
        message(FATAL_ERROR "no more processes were tried for the contended workload:\n${out}")
    endif()
    if(NOT out MATCHES "Mainstr/sum +B/A [^\n]+contended\n")
        message(FATAL_ERROR "the contended workload is not marked so:\n${out}")
    endif()
    # Its one process of --processes takes every round it asks for well within the limit; the
    # processes after it go on to the limit, and the last of them may be stopped short, which cuts
    # none of the rounds asked for.
    expect_true_cut("${out}")
    # A gate that cannot decide says so, naming the workload, and fails the run. More placements
    # than were built (the most it takes, 64) run at those built, with a note that says so.
    execute_process(COMMAND ${run} InstrQV InstrRef "--workload=^Mainstr/sum$" --rounds=3
                            --processes=1 --probe-floor=1 --fail-if-slower=5 --time-limit=3
                            --placements=64
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 4 OR NOT out MATCHES "--fail-if-slower=5 cannot decide on Mainstr/sum: ")
        message(FATAL_ERROR "a gate on a contended run did not fail, naming the workload (${code}):\n${out}${err}")
    endif()
    if(NOT err MATCHES "(^|\n)instrbench_compare: --placements=64: (InstrQV and InstrRef have|InstrQV has|InstrRef has) ([0-9]+) placements? built; using ([0-9]+)")
        message(FATAL_ERROR "--placements=64 has no note that fewer are used:\n${err}")
    endif()
    set(used ${CMAKE_MATCH_4})
    if(NOT CMAKE_MATCH_3 EQUAL used OR NOT out MATCHES "\n1 processes [^\n]*, ${used} placements \\(")
        message(FATAL_ERROR "the note's ${used} placements are not those the run used:\n${out}${err}")
    endif()
    expect_true_cut("${out}")
    # InstrRef takes at least twice as long as InstrQV (above): a gate of 50 % trips on it and
    # names the workload and the figure, or, on a contended host, says it cannot decide.
    execute_process(COMMAND ${run} InstrQV InstrRef "--workload=^Mainstr/sum$" --rounds=6
                            --processes=1 --fail-if-slower=50
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 4 OR NOT out MATCHES
       "(InstrRef is slower than InstrQV by more than 50 % on Mainstr/sum: [0-9.]+ \\(|cannot decide on Mainstr/sum)")
        message(FATAL_ERROR "a gate of 50 % did not trip on InstrRef against InstrQV (${code}):\n${out}${err}")
    endif()
elseif(MODE STREQUAL "bad_input")
    expect_failure(1 "no routine named 'NoSuchRoutine'.*InstrQV" NoSuchRoutine InstrQV)
    expect_failure(1 "no routine named 'strstrr'.*strstr" InstrQV strstrr)
    expect_failure(1 "no workload matches 'nothing_by_this_name'" InstrQV strstr
                   --workload=nothing_by_this_name)
    expect_failure(1 "'\\(' is not a regular expression" InstrQV strstr "--workload=(")
    expect_failure(1 "cannot open the text file ${WORK_DIR}/no_such_text" InstrQV strstr
                   --text=${WORK_DIR}/no_such_text)
    file(WRITE ${WORK_DIR}/empty_text "")
    expect_failure(1 "empty_text is empty" InstrQV strstr --text=${WORK_DIR}/empty_text)
    expect_failure(1 "give two routines" InstrQV)
    # A --json file that cannot be written is refused before anything is measured (a short limit,
    # so that a run that measured first would not take its minute).
    foreach(json ${WORK_DIR}/no_such_folder/out.json ${WORK_DIR})
        expect_failure(1 "instrbench_compare: --json: cannot write ${json}: [^\n]" InstrQV strstr
                       "--workload=^Mainstr/sum$" --time-limit=3 --json ${json})
    endforeach()
    # The try leaves the file as it was: one that was there keeps what it holds, one that was
    # not is not left behind (the run then stops at its workload, after the try).
    set(json ${WORK_DIR}/compare_kept.json)
    file(WRITE ${json} "kept")
    expect_failure(1 "no workload matches" InstrQV strstr --workload=^NoSuchWorkload$ --json ${json})
    file(READ ${json} held)
    if(NOT held STREQUAL "kept")
        message(FATAL_ERROR "trying --json ${json} changed it to '${held}'")
    endif()
    set(json ${WORK_DIR}/compare_not_made.json)
    file(REMOVE ${json})
    expect_failure(1 "no workload matches" InstrQV strstr --workload=^NoSuchWorkload$ --json ${json})
    if(EXISTS ${json})
        message(FATAL_ERROR "trying --json ${json} left the file behind")
    endif()
    expect_failure(1 "--rounds takes a count" InstrQV strstr --rounds=0)
    expect_failure(1 "--time-limit takes seconds" InstrQV strstr --time-limit=soon)
    # Not a number is no percentage: a gate of NaN would never trip.
    expect_failure(1 "--fail-if-slower takes a percentage" InstrQV strstr --fail-if-slower=nan)
    expect_failure(1 "unknown option --bogus" InstrQV strstr --bogus)
    # Every option that takes a value, without one: --name=, --name last, --name before another
    # option (--workload would otherwise take --stay for its regex). A selection that names
    # nothing goes first, so that a value wrongly taken ends the run at once.
    set(nothing "--workload=^NoSuchWorkload$")
    foreach(option workload json text fail-if-slower time-limit contended-above rounds processes
                   placements child probe-steps probe-floor only deadline stop peer-width)
        expect_failure(1 "--${option} needs a value, and --${option}= gives none \\(--${option}="
                       InstrQV strstr ${nothing} --${option}=)
        expect_failure(1 "--${option} needs a value \\(--${option}=" InstrQV strstr ${nothing}
                       --${option})
        expect_failure(1 "--${option} needs a value, not the option --stay" InstrQV strstr
                       ${nothing} --${option} --stay)
    endforeach()
    # Numbers that do not parse, do not fit or lie outside the range, each named with its option.
    # option | what it takes | the values, split at '#'
    set(numbers
        "rounds|a count from 3 to 1000|abc#0#2#-1#+7# 7#1.5#1e3#1001#99999999999999999999"
        "processes|a count from 1 to 200|x#0#201#100000#4294967297"
        "placements|a count from 1 to 64|x#0#65#99999999999999999999"
        "child|a count from 0 to 100000|x#-1#100001#99999999999999999999"
        "probe-steps|a count of 1 or more|x#0#-1#18446744073709551616"
        "probe-floor|a count of 1 or more|x#0#18446744073709551616"
        "deadline|milliseconds from 1 to 1000000000|x#0#1000000001#99999999999999999999"
        "stop|milliseconds from 1 to 86400000|x#0#-1#86400001#99999999999999999999"
        "only|task indices separated by commas|x#1,,2#,#1,#-1#99999999999999999999999"
        "time-limit|seconds, 1 to 86400|soon#0#0.5#-1#nan#inf#1e400#86401#1000000#0x10"
        "fail-if-slower|a percentage of 0 or more|-1#nan#inf#1e400#5%"
        "contended-above|a factor of 1 or more|0.99#nan#inf#1e400#x")
    foreach(row IN LISTS numbers)
        string(REPLACE "|" ";" fields "${row}")
        list(GET fields 0 option)
        list(GET fields 1 takes)
        list(GET fields 2 values)
        string(REPLACE "#" ";" values "${values}")
        foreach(value IN LISTS values)
            # The value is found as it is, not as a regular expression (+, . and % in it).
            execute_process(COMMAND ${run} InstrQV strstr ${nothing} "--${option}=${value}"
                            RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
            string(FIND "${err}" "--${option} takes ${takes}, not '${value}'" at)
            if(NOT got EQUAL 1 OR at EQUAL -1)
                message(FATAL_ERROR "--${option}=${value} ended with ${got} and does not say "
                                    "'--${option} takes ${takes}, not '${value}'':\n${out}${err}")
            endif()
        endforeach()
    endforeach()
    # --help, among other arguments too: every option a line, and code 0.
    execute_process(COMMAND ${run} InstrQV --rounds=abc --help RESULT_VARIABLE got
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT got EQUAL 0)
        message(FATAL_ERROR "--help ended with ${got}:\n${out}${err}")
    endif()
    foreach(option workload json fail-if-slower text rounds processes placements contended-above
                   stay time-limit peer-width help)
        if(NOT out MATCHES "\n  --${option}[ =][^\n]* [a-z]")
            message(FATAL_ERROR "--help has no line for --${option}:\n${out}")
        endif()
    endforeach()
    # The ranges the parser holds the counts and the limit to, as --help gives them.
    foreach(line "--rounds=N [^\n]* 3 to 1000 \\(10\\)" "--processes=N [^\n]* 1 to 200 \\(8\\)"
                 "--placements=N [^\n]* 1 to 64 " "--time-limit=S [^\n]* 1 to 86400, [^\n]*\\(60\\)")
        if(NOT out MATCHES "\n  ${line}")
            message(FATAL_ERROR "--help has no line '${line}':\n${out}")
        endif()
    endforeach()
elseif(MODE STREQUAL "wrong")
    expect_failure(2 "wrong result from wrong_on_purpose on Mainstr/sum.*not timed" InstrQV
                   wrong_on_purpose --workload=^Mainstr/sum$ --rounds=3 --processes=1)
    # Right when the parent checks it, wrong in the rounds: the check of every timed sample's
    # results ends the run with 2 and nothing is reported.
    expect_failure(2 "wrong result from wrong_in_rounds on Mainstr/sum in a round" InstrQV
                   wrong_in_rounds --workload=^Mainstr/sum$ --rounds=3 --processes=1)
elseif(MODE STREQUAL "time_limit")
    # Runs the comparison with ARGN; fails unless it ends with 0 (or 3, on a contended host)
    # within `seconds` and says that the limit cut it, as `pattern` has it. Its standard error is
    # a pipe here: no progress line on it.
    function(expect_cut seconds pattern)
        string(TIMESTAMP begin "%s")
        execute_process(COMMAND ${run} ${ARGN} RESULT_VARIABLE got OUTPUT_VARIABLE out
                        ERROR_VARIABLE err TIMEOUT 120)
        string(TIMESTAMP end "%s")
        math(EXPR took "${end} - ${begin}")
        if(NOT (got EQUAL 0 OR got EQUAL 3))
            message(FATAL_ERROR "'${ARGN}' ended with ${got} after ${took} s:\n${out}${err}")
        endif()
        if(took GREATER seconds)
            message(FATAL_ERROR "'${ARGN}' took ${took} s, more than ${seconds}:\n${out}${err}")
        endif()
        if(NOT out MATCHES "${pattern}" OR NOT out MATCHES "\nMainstr/sum +B/A ")
            message(FATAL_ERROR "'${ARGN}' does not say '${pattern}' under its table:\n${out}${err}")
        endif()
        if(err MATCHES "process 1 of")
            message(FATAL_ERROR "'${ARGN}' wrote its progress to a pipe:\n${err}")
        endif()
        expect_true_cut("${out}")
    endfunction()
    # The parent starts no process once the limit has passed; 200 would take a quarter of an
    # hour. 15 s for the start, the check and the last process on a loaded machine.
    expect_cut(18 "the time limit of 3 s cut the run: [0-9]+ of 200 processes ran" InstrQV
               InstrRef --processes=200 --time-limit=3)
    # A child starts no round once the limit has passed: one process of a thousand rounds, which
    # would take minutes, stopped short.
    expect_cut(17 "the time limit of 2 s cut the run: 1 of 1 processes ran, 1 stopped short; [0-9]+ of the [0-9]+ rounds asked for ran"
               InstrQV InstrRef "--workload=^Mainstr/sum$" --processes=1 --rounds=1000
               --time-limit=2)
    # A measuring process whose stop has passed before it is ready prepares no task: each says
    # it was stopped with no calls per sample, and no round is run.
    execute_process(COMMAND ${run} InstrQV InstrRef --child=0 --stop=1 --deadline=1
                    RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
    string(REGEX MATCHALL "task [^\n]+\n" lines "${out}")
    string(REGEX MATCHALL "task [^ ]+ [0-9]+ 0\nstopped\nend contended\n" stopped "${out}")
    list(LENGTH lines tasks)
    list(LENGTH stopped skipped)
    if(NOT got EQUAL 0 OR tasks LESS 2 OR NOT skipped EQUAL tasks OR out MATCHES "round ")
        message(FATAL_ERROR "a child past its stop measured (exit ${got}):\n${out}${err}")
    endif()
else()
    message(FATAL_ERROR "MODE is short, bad_input, wrong or time_limit, not '${MODE}'")
endif()
