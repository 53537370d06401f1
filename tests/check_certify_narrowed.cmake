# instrbench_certify (CERTIFY) on runs narrowed to a part of the certificate: one check, one case,
# one alignment. Each row's check line must say what ran (not the whole check's cases and
# alignments), and the last line must name what was asked for and certify no routine, on a pass
# and on a failure. A whole run, with only the seed, rounds and timeout set, still certifies.

# row(<code> <what the check line says> <what the last line says> <arguments>...)
function(row code check_line last_line)
    execute_process(COMMAND ${CERTIFY} ${ARGN} --seed=1 RESULT_VARIABLE got OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    if(NOT "${got}" STREQUAL "${code}")
        message(FATAL_ERROR "'${ARGN}' ended with '${got}', not ${code}:\n${out}${err}")
    endif()
    if(NOT "${out}" MATCHES "\n  ${check_line}")
        message(FATAL_ERROR "'${ARGN}' has no line '${check_line}':\n${out}")
    endif()
    string(REGEX MATCH "[^\n]*\n$" last "${out}")
    if(NOT "${last}" MATCHES "^${last_line}\n$")
        message(FATAL_ERROR "'${ARGN}' ends with\n${last}not '${last_line}'")
    endif()
endfunction()

set(part "in [0-9.]+ s, [^\n]*; only a part of the certificate ran, so no routine is certified by it")
row(0 "PASS  sweep +case 0 x text \\+3 x pattern \\+5 x 3 traps x back and front page: 6 calls"
    "PASS: 1 of 1 routines passed the checks asked for \\(sweep, case 0, text \\+3, pattern \\+5\\) ${part}"
    InstrQV --check=sweep --case=0 --text-align=3 --pattern-align=5 --no-fork)
row(0 "PASS  sweep +[0-9]+ cases x text \\+3 x pattern \\+0\\.\\.15 x 3 traps x back and front page"
    "PASS: 1 of 1 routines passed the checks asked for \\(sweep, text \\+3\\) ${part}"
    InstrQV --check=sweep --text-align=3)
row(0 "PASS  sweep +[0-9]+ cases x text \\+0\\.\\.15 x pattern \\+0\\.\\.15 x 3 traps x back and front page"
    "PASS: 1 of 1 routines passed the checks asked for \\(sweep\\) ${part}"
    InstrQV --check=sweep)
row(0 "PASS  known answers +case 0 \\(one of the program's 44 cases\\): 32 calls"
    "PASS: 1 of 1 routines passed the checks asked for \\(known answers, case 0\\) ${part}"
    InstrQV --check=known --case=0)
# The long texts run at pattern +0 only: none of them at pattern +5.
row(0 "PASS  known answers +[0-9]+ of the program's 44 cases, [0-9]+ matches over a four-block trip, 0 beyond 64 KiB and 16 MiB, [0-9]+ of the entry's answers, at text \\+3, pattern \\+5: [0-9]+ calls"
    "PASS: 1 of 1 routines passed the checks asked for \\(known answers, text \\+3, pattern \\+5\\) ${part}"
    InstrQV --check=known --text-align=3 --pattern-align=5)
row(0 "PASS  differential +draw 7 at the exact bounds, seed 1 "
    "PASS: 1 of 1 routines passed the checks asked for \\(differential, case 7\\) ${part}"
    InstrQV --check=differential --case=7)
row(0 "PASS  differential +[0-9]+ of 1000 draws at the exact bounds \\(those at text \\+3\\), seed 1 "
    "PASS: 1 of 1 routines passed the checks asked for \\(differential, text \\+3\\) ${part}"
    InstrQV --check=differential --text-align=3 --rounds=1000)
row(0 "PASS  empty pattern +admitted: case 4 x text \\+2 x pattern \\+0,5,10,15 x back and front page: 8 calls"
    "PASS: 1 of 1 routines passed the checks asked for \\(empty pattern, case 4, text \\+2\\) ${part}"
    InstrQV --check=empty --case=4 --text-align=2)
row(0 "PASS  stages +case 0 \\([a-z0-9 ]+\\) x text \\+0\\.\\.15 x back and front page: 16 calls"
    "PASS: 1 of 1 routines passed the checks asked for \\(stages, case 0\\) ${part}"
    InstrFL --check=stages --case=0)
row(0 "PASS  sweep +[0-9]+ cases x text \\+5 x 3 traps x back and front page"
    "PASS: 1 of 1 routines passed the checks asked for \\(every check, text \\+5\\) ${part}"
    TextLength --text-align=5 --rounds=100)
# A failure in a part names the part too: a bound drawn in on one case of the sweep is not
# reached there.
row(1 "FAIL  tightness +on the sweep's case 2 only: [^\n]* loose"
    "1 of 1 routines FAILED the checks asked for \\(tightness, case 2\\) in [0-9.]+ s: InstrQV \\(see FAIL above\\)"
    InstrQV --check=tightness --case=2)

# The seed, the rounds and the timeout leave every check to run: a whole run, certified.
row(0 "PASS  sweep +[0-9]+ cases x text \\+0\\.\\.15 x 3 traps x back and front page"
    "PASS: 1 of 1 routines certified in [0-9.]+ s, [^\n;]*"
    TextLength --rounds=100 --timeout=60)
