# Certifies the routines that are wrong on purpose: each must fail the check it is wrong for,
# with the case and the command that replays it, and the replay must fail the same way. The
# run ends with code 1; the list's own routines, certified in the same program, still pass.
function(certify expected_code)
    execute_process(COMMAND ${CERTIFY} ${ARGN} --seed=1 RESULT_VARIABLE code
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL expected_code)
        message(FATAL_ERROR "instrbench_certify ${ARGN} ended with code ${code}, not ${expected_code}:\n${out}${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()

certify(1 faulty_reads_one_past --check=sweep)
if(NOT out MATCHES "FAIL  sweep +stopped by [^\n]* in faulty_reads_one_past")
    message(FATAL_ERROR "the over-read was not reported as a stop in the sweep:\n${out}")
endif()
# A page names the byte it stood on, AddressSanitizer (in the sanitizer builds) the first outside.
set(byte "(a read reached text zero\\+1, on a no-access page|first byte read outside the contract: text zero\\+1) \\(the contract ends at the zero\\)")
if(NOT out MATCHES "FAIL  sweep +stopped by [^\n]*\n +${byte}")
    message(FATAL_ERROR "the over-read's byte was not named:\n${out}")
endif()
if(NOT out MATCHES "\n +text \\([0-9]+ bytes\\) [0-9a-f(]" OR NOT out MATCHES "\n +pattern \\([0-9]+ bytes\\) [0-9a-f]")
    message(FATAL_ERROR "the fault does not show the text and pattern in hex:\n${out}")
endif()
if(NOT out MATCHES "replay: ([^\n]*)")
    message(FATAL_ERROR "the fault names no replay command:\n${out}")
endif()
separate_arguments(replay UNIX_COMMAND "${CMAKE_MATCH_1}")
list(POP_FRONT replay program)
certify(1 ${replay})
if(NOT out MATCHES "FAIL  sweep +stopped by ")
    message(FATAL_ERROR "the replay did not fault again:\n${out}")
endif()
# In the certificate's own process the fault ends it: it says first what it runs, and the
# byte as it ends.
execute_process(COMMAND ${CERTIFY} ${replay} --seed=1 --no-fork RESULT_VARIABLE code
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(code EQUAL 0 OR NOT out MATCHES "--no-fork: the sweep of faulty_reads_one_past, case [0-9]+, text \\+[0-9]+, pattern \\+[0-9]+, in this process\n"
   OR NOT err MATCHES "instrbench_certify: ${byte}")
    message(FATAL_ERROR "the replay with --no-fork did not say what it ran, then the byte (${code}):\n${out}${err}")
endif()

certify(1 faulty_claims_too_much --check=tightness)
if(NOT out MATCHES "FAIL  tightness +pastTextZero 2 loose")
    message(FATAL_ERROR "the loose bound was not reported:\n${out}")
endif()

certify(1 faulty_loses_long_positions --check=known)
if(NOT out MATCHES "FAIL  known answers[^\n]*wrong[^\n]*\n +got 65536, the model says 65537")
    message(FATAL_ERROR "the wrong long position was not reported:\n${out}")
endif()

certify(0 InstrQV --check=known)
