# instrbench_certify (CERTIFY) on arguments it must refuse and on selections that leave nothing to
# check: each row ends with its code (2: refused before anything runs; 1: a check that made no
# call, which fails, never passes) and says why, naming the argument; none aborts. --help prints
# the options and ends with 0.

# expect(<code> <what it must say> <arguments>...): stderr and stdout together.
function(expect code pattern)
    execute_process(COMMAND ${CERTIFY} ${ARGN} RESULT_VARIABLE got OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    if(NOT "${got}" STREQUAL "${code}")
        message(FATAL_ERROR "'${ARGN}' ended with '${got}', not ${code}:\n${out}${err}")
    endif()
    if(NOT "${err}${out}" MATCHES "${pattern}")
        message(FATAL_ERROR "'${ARGN}' does not say '${pattern}':\n${out}${err}")
    endif()
    if("${out}" MATCHES "PASS:")
        message(FATAL_ERROR "'${ARGN}' printed a PASS line:\n${out}")
    endif()
endfunction()

# Numbers that do not parse, do not fit, are missing or negative.
expect(2 "--case=abc: not a whole number; --case takes a case number" InstrQV --check=sweep --case=abc)
expect(2 "--case=99999999999999999999: too large" InstrQV --check=sweep --case=99999999999999999999)
expect(2 "--case=: no value" InstrQV --check=sweep --case=)
expect(2 "--case=-1: a negative number" InstrQV --check=sweep --case=-1)
expect(2 "--case=3x: not a whole number" InstrQV --check=sweep --case=3x)
expect(2 "--seed=abc: not a whole number; --seed takes a seed, 0 to 4294967295" InstrQV --seed=abc)
expect(2 "--seed=4294967296: out of range" InstrQV --seed=4294967296)
expect(2 "--timeout=abc: not a whole number" InstrQV --timeout=abc)
expect(2 "--timeout=0: out of range; --timeout takes seconds, 1 to" InstrQV --timeout=0)
expect(2 "--rounds=abc: not a whole number" InstrQV --rounds=abc)
expect(2 "--rounds=1.5: not a whole number" InstrQV --rounds=1.5)
expect(2 "--text-align=abc: not a whole number" InstrQV --text-align=abc)
expect(2 "--pattern-align=-3: a negative number" InstrQV --pattern-align=-3)
expect(2 "--case needs its value after '='" InstrQV --check=sweep --case 3)
set(ENV{INSTRBENCH_SEED} soon)
expect(2 "INSTRBENCH_SEED=soon: not a whole number" InstrQV)
unset(ENV{INSTRBENCH_SEED})
# Options and names that are not there.
expect(2 "--bogus: no such option" InstrQV --bogus)
expect(2 "--check=bogus: no such check; the checks are known, sweep" InstrQV --check=bogus)
expect(2 "no routine named 'NoSuchRoutine' in the list: InstrQV" NoSuchRoutine)

# Selections that match nothing: refused where the arguments alone show it...
expect(2 "--case=999999: the sweep check of InstrQV has [0-9]+ cases, 0 to [0-9]+" InstrQV
       --check=sweep --case=999999)
# One of InstrQV's known answers, but not one of BMOrsDB's (its patterns are 8 bytes or more).
expect(2 "--case=1000: the known check of BMOrsDB has [0-9]+ cases" InstrQV BMOrsDB
       --check=known --case=1000)
expect(2 "--rounds=0: out of range; --rounds takes a count of draws, 1 to" InstrQV
       --check=differential --rounds=0)
expect(2 "--text-align=99: out of range; --text-align takes an alignment, 0 to 15" InstrQV
       --text-align=99)
expect(2 "--text-align=16: out of range" InstrQV --check=sweep --text-align=16)
expect(2 "--case needs --check" InstrQV --case=3)
# ... and failed where only the run shows it: the known answers pair text +3 with pattern +5
# (and the long texts with pattern +0).
expect(1 "FAIL  known answers +nothing checked: no call matches text \\+3, pattern \\+1[^\n]*\n.*1 of 1 routines FAILED[^\n]*: InstrQV"
       InstrQV --check=known --text-align=3 --pattern-align=1)
expect(1 "FAIL  sweep +nothing checked: no call matches pattern \\+1.*1 of 1 routines FAILED"
       TextLength --check=sweep --pattern-align=1)
expect(1 "SKIP  empty pattern +not a search[^\n]*\n  FAIL  every check +nothing checked: each check chosen was skipped.*1 of 1 routines FAILED"
       TextLength --check=empty)
expect(1 "FAIL  stages +nothing checked: the entry names no stage families.*1 of 1 routines FAILED"
       InstrQV --check=stages)

# --help: the options, on stdout, and code 0.
execute_process(COMMAND ${CERTIFY} --help RESULT_VARIABLE got OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT got EQUAL 0 OR NOT out MATCHES "usage: instrbench_certify" OR NOT out MATCHES "--case=K"
   OR NOT out MATCHES "--no-fork")
    message(FATAL_ERROR "--help ended with ${got} or left the options out:\n${out}${err}")
endif()
