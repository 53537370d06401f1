# The real target: instrbench.exe cross-built with MinGW-w64 and run under wine, checked by the
# same end-to-end test as the native program, and instrbench_compare.exe in one short run.
# Skipped, saying what to install, when the cross compiler or wine is missing; failed instead
# when INSTRBENCH_REQUIRE_WINDOWS_TEST is set in the environment (CI sets it).
if(CMAKE_CROSSCOMPILING OR NOT CMAKE_HOST_UNIX)
    return()
endif()
option(INSTRBENCH_WINDOWS_TEST "Cross-build instrbench.exe and run it under wine" ON)
if(NOT INSTRBENCH_WINDOWS_TEST)
    return()
endif()

find_program(INSTRBENCH_MINGW_CXX i686-w64-mingw32-g++)
find_program(INSTRBENCH_WINE wine)
if(NOT INSTRBENCH_MINGW_CXX OR NOT INSTRBENCH_WINE)
    set(install_hint "install g++-mingw-w64-i686 and wine (with wine32 after 'dpkg --add-architecture i386') to cross-build instrbench.exe and run it")
    if("$ENV{INSTRBENCH_REQUIRE_WINDOWS_TEST}")
        # CI installs both: there a missing Windows test is a failure, not a skip.
        message(WARNING "The Windows test cannot run, and INSTRBENCH_REQUIRE_WINDOWS_TEST is set: ${install_hint}")
        add_test(NAME windows.e2e COMMAND ${CMAKE_COMMAND} -E false)
        set_tests_properties(windows.e2e PROPERTIES LABELS windows)
        return()
    endif()
    message(WARNING "The Windows test will be skipped: ${install_hint}")
    add_test(NAME windows.e2e COMMAND ${CMAKE_COMMAND} -E echo "SKIPPED: ${install_hint}")
    set_tests_properties(windows.e2e PROPERTIES LABELS windows SKIP_REGULAR_EXPRESSION "SKIPPED")
    return()
endif()

include(ExternalProject)
set(windows_dir ${CMAKE_CURRENT_BINARY_DIR}/windows)
# The routine list is cross-built with the routines of one's own given to this build, so one
# that cannot build for Windows and is not guarded (INSTRBENCH_TARGET_GLIBC) shows here.
string(REPLACE ";" "|" windows_user_routines "${INSTRBENCH_USER_ROUTINES}")
ExternalProject_Add(instrbench_windows
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${windows_dir}
    LIST_SEPARATOR |
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/i686-w64-mingw32.cmake
               -DCMAKE_BUILD_TYPE=Release
               -DINSTRBENCH_TESTS=OFF
               -DINSTRBENCH_WERROR=${INSTRBENCH_WERROR}
               -DINSTRBENCH_USER_ROUTINES=${windows_user_routines}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${windows_dir}/instrbench.exe ${windows_dir}/instrbench_compare.exe)
add_dependencies(e2e_tests instrbench_windows)

add_test(NAME windows.e2e COMMAND e2e_tests --gtest_filter=Program.*)
set_tests_properties(windows.e2e PROPERTIES
    LABELS windows
    TIMEOUT 600
    ENVIRONMENT "INSTRBENCH_RUNNER=${INSTRBENCH_WINE};INSTRBENCH_PROGRAM=${windows_dir}/instrbench.exe;WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/wineprefix;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")

# One short paired comparison of the Windows build, its child processes started through
# CreateProcess, so the figures can be taken where the program really runs.
add_test(NAME windows.compare
         COMMAND ${CMAKE_COMMAND} -DCOMPARE=${windows_dir}/instrbench_compare.exe
                 -DRUNNER=${INSTRBENCH_WINE} -DMODE=short -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/check_compare.cmake)
set_tests_properties(windows.compare PROPERTIES
    LABELS windows
    TIMEOUT 600
    ENVIRONMENT "WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/wineprefix;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")

# The Windows build names the machine and its C library, and takes no width but native for
# msvcrt's searches.
add_test(NAME windows.machine_named
         COMMAND ${CMAKE_COMMAND} -DCOMPARE=${windows_dir}/instrbench_compare.exe
                 -DRUNNER=${INSTRBENCH_WINE} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/windows_machine
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/check_machine_named.cmake)
set_tests_properties(windows.machine_named PROPERTIES
    LABELS windows
    TIMEOUT 600
    ENVIRONMENT "WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/wineprefix;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")

# The --text files of the Windows build, a folder among them: refused by name, or read as far as
# a workload uses them.
add_test(NAME windows.text_input
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=${windows_dir}/instrbench_compare.exe
                 -DRUNNER=${INSTRBENCH_WINE} -DKIND=compare
                 -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/text_input_windows
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/check_text_input.cmake)
set_tests_properties(windows.text_input PROPERTIES
    LABELS windows
    TIMEOUT 600
    ENVIRONMENT "WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/wineprefix;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")

find_program(INSTRBENCH_MINGW_OBJDUMP i686-w64-mingw32-objdump)
if(INSTRBENCH_MINGW_OBJDUMP)
    add_test(NAME windows.standalone
             COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${INSTRBENCH_MINGW_OBJDUMP}
                     -DEXE=${windows_dir}/instrbench.exe -P ${CMAKE_CURRENT_SOURCE_DIR}/check_pe.cmake)
    set_tests_properties(windows.standalone PROPERTIES LABELS windows)
    # The Windows build's placed copies are its list's machine code too, as the native build's
    # are (check_placed_code.sh): the copies that the comparison under wine times are the code
    # that the program runs.
    add_test(NAME windows.placed_same_code
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/check_placed_code.sh ${INSTRBENCH_MINGW_OBJDUMP}
                     ${windows_dir}/placed_code.txt)
    set_tests_properties(windows.placed_same_code PROPERTIES LABELS windows)
endif()

# The README's example and a glibc-only routine of one's own, cross-built into the routine list
# for 32-bit Windows: the guarded one leaves the build alone, the other builds.
add_test(NAME windows.user_routines_build
         COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}
                 -DBINARY=${CMAKE_CURRENT_BINARY_DIR}/windows_user_routines
                 -DGENERATOR=${CMAKE_GENERATOR}
                 -DTOOLCHAIN=${PROJECT_SOURCE_DIR}/cmake/toolchains/i686-w64-mingw32.cmake
                 "-DROUTINES=examples/my_search.cpp|tests/user_routines"
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/check_user_routine_cross_build.cmake)
set_tests_properties(windows.user_routines_build PROPERTIES LABELS windows TIMEOUT 600)
