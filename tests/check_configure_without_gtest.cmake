# Configures the project as a machine without GoogleTest (nor Google Benchmark) would: the
# configure must succeed and name the package to install, and the program must build and run.
file(REMOVE_RECURSE ${BINARY})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
                        -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release
                        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
                        -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "configure failed without GoogleTest:\n${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "libgtest-dev")
    message(FATAL_ERROR "configure did not name the package to install:\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target instrbench
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the program did not build without GoogleTest:\n${out}${err}")
endif()
execute_process(COMMAND ${BINARY}/instrbench INPUT_FILE /dev/null
                RESULT_VARIABLE code OUTPUT_VARIABLE out)
if(NOT code EQUAL 0 OR NOT out MATCHES "InStringO    = 305")
    message(FATAL_ERROR "the program built without GoogleTest did not run (${code}):\n${out}")
endif()
file(REMOVE_RECURSE ${BINARY})
