# A build of the project with NaiveBlock (ROUTINE) as the user's routine, as the README tells it:
# INSTRBENCH_USER_ROUTINES and nothing else. NaiveBlock finds its lengths with aligned 16-byte
# loads and declares nothing past either zero, so `instrbench_certify NaiveBlock` must fail it:
# in the AddressSanitizer build beside the program, which names the first byte read outside the
# contract and a replay command of its own that fails the same way. Its --no-fork replay says
# what it runs before the read ends it.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
                        -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
                        -DINSTRBENCH_TESTS=OFF -DINSTRBENCH_USER_ROUTINES=${ROUTINE}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "configure with INSTRBENCH_USER_ROUTINES=${ROUTINE} failed:\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target instrbench_certify
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "instrbench_certify did not build with ${ROUTINE}:\n${out}${err}")
endif()

set(byte "first byte read outside the contract: (text|pattern) (zero\\+1|start-[0-9]+) \\(")
execute_process(COMMAND ${BINARY}/instrbench_certify NaiveBlock --seed=1 RESULT_VARIABLE code
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 1)
    message(FATAL_ERROR "instrbench_certify NaiveBlock ended with ${code}, not 1:\n${out}${err}")
endif()
if(NOT out MATCHES "\n  under AddressSanitizer [^\n]*\n(  [^\n]*\n)*  FAIL  [a-z ]+ stopped by AddressSanitizer [^\n]* in NaiveBlock [^\n]*\n +${byte}")
    message(FATAL_ERROR "the AddressSanitizer build did not fail NaiveBlock naming the byte:\n${out}")
endif()
if(NOT out MATCHES "\n1 of 1 routines FAILED [^\n]*NaiveBlock" OR out MATCHES "PASS:")
    message(FATAL_ERROR "the closing line does not say NaiveBlock FAILED:\n${out}")
endif()
if(NOT out MATCHES "replay: ([^\n]*/certify-asan/instrbench_certify NaiveBlock --check=[^\n]*)")
    message(FATAL_ERROR "no replay command of the AddressSanitizer build:\n${out}")
endif()
separate_arguments(replay UNIX_COMMAND "${CMAKE_MATCH_1}")
execute_process(COMMAND ${replay} RESULT_VARIABLE code OUTPUT_VARIABLE again ERROR_VARIABLE err)
if(NOT code EQUAL 1 OR NOT again MATCHES "FAIL  [a-z ]+ stopped by AddressSanitizer[^\n]*\n +${byte}")
    message(FATAL_ERROR "the replay '${replay}' did not fail the same way (code ${code}):\n${again}${err}")
endif()
execute_process(COMMAND ${replay} --no-fork RESULT_VARIABLE code OUTPUT_VARIABLE again
                ERROR_VARIABLE err)
if(code EQUAL 0 OR NOT again MATCHES "--no-fork: the [a-z ]+ of NaiveBlock, case [0-9]+, text \\+[0-9]+, pattern \\+[0-9]+, in this process\n"
   OR NOT err MATCHES "instrbench_certify: ${byte}")
    message(FATAL_ERROR "the replay with --no-fork did not say what it ran, then the byte (code ${code}):\n${again}${err}")
endif()
message(STATUS "NaiveBlock: failed, the byte named")
