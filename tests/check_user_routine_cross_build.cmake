# Cross-builds the routine list with TOOLCHAIN and ROUTINES (files and folders, separated by "|")
# as routines of one's own: each must compile there or be left out by its INSTRBENCH_TARGET_
# guard, without breaking the build.
string(REPLACE "|" ";" routines "${ROUTINES}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
                        -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
                        -DINSTRBENCH_TESTS=OFF "-DINSTRBENCH_USER_ROUTINES=${routines}"
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "cross configure with ${routines} failed:\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target instrbench_routines instrbench
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the routine list did not cross-build with ${routines}:\n${out}${err}")
endif()
message(STATUS "cross-built with ${routines}")
