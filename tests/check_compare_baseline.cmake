# A baseline is the revision's code, not today's: in a scratch repository made of this tree, a
# user's routine is committed wrong (off by one) and then put right on top. Built with
# INSTRBENCH_BASELINE=HEAD~1, <name>@HEAD~1 is the wrong one, and the comparison says so with
# code 2 before it times anything; today's is right. A baseline built from today's sources would
# have two right routines.
find_program(GIT git)
if(NOT GIT)
    message("SKIPPED: no git to make the scratch repository with")
    return()
endif()
file(REMOVE_RECURSE ${BINARY})
set(repo ${BINARY}/repo)

# The tree as it is (its tracked files, changes included), as the first commit.
execute_process(COMMAND ${GIT} -C ${SOURCE} ls-files RESULT_VARIABLE no_git
                OUTPUT_VARIABLE files ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
if(no_git)
    message("SKIPPED: ${SOURCE} is not a git checkout")
    return()
endif()
string(REPLACE "\n" ";" files "${files}")
foreach(file IN LISTS files)
    if(EXISTS ${SOURCE}/${file} AND NOT IS_DIRECTORY ${SOURCE}/${file})
        get_filename_component(dir ${repo}/${file} DIRECTORY)
        file(MAKE_DIRECTORY ${dir})
        file(COPY_FILE ${SOURCE}/${file} ${repo}/${file})
    endif()
endforeach()
function(git)
    execute_process(COMMAND ${GIT} -C ${repo} -c user.name=instrbench -c user.email=test@invalid
                            -c commit.gpgsign=false ${ARGN}
                    RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "git ${ARGN} failed in the scratch repository:\n${err}")
    endif()
endfunction()
git(init -q)
git(add -A)
git(commit -q -m "the tree as it is")

# The user's routine, wrong (`+ 1` on every found position), then right.
set(routine [=[
// Known: the first occurrence through strstr, in this revision @state@.
#include "routines/routines.hpp"

#include <cstring>

namespace {

std::int32_t CallKnown(const SearchCall& call) {
    const char* found = std::strstr(call.text, call.pattern);
    return found == nullptr ? 0 : static_cast<std::int32_t>(found - call.text) + 1 @change@;
}

const RoutineRegistration Registration{{
    .name = "Known",
    .search = CallKnown,
    .model = FirstMatch,
    .contract = ReadContract{},
    .knownAnswers = FirstMatchAnswers(),
}};

} // namespace
]=])
foreach(state "off by one" "right")
    set(change "")
    if(state STREQUAL "off by one")
        set(change "+ 1")
    endif()
    string(CONFIGURE "${routine}" text @ONLY)
    file(WRITE ${repo}/routines/user/known.cpp "${text}")
    git(add routines/user/known.cpp)
    git(commit -q -m "Known ${state}")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${repo} -B ${BINARY}/build -G ${GENERATOR}
                        -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release
                        -DINSTRBENCH_TESTS=OFF -DINSTRBENCH_BASELINE=HEAD~1
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "configure with HEAD~1 as the baseline failed:\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY}/build --target instrbench_compare
                        --parallel 8
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "instrbench_compare did not build with the baseline:\n${out}${err}")
endif()
set(compare ${BINARY}/build/instrbench_compare)

execute_process(COMMAND ${compare} Known@HEAD~1 Known --workload=^Mainstr/sum$ --rounds=3
                        --processes=1
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 2 OR NOT err MATCHES "wrong result from Known@HEAD~1 on Mainstr/sum")
    message(FATAL_ERROR "Known@HEAD~1, off by one in that revision, was not found wrong "
                        "(${code}): the baseline is not the revision's code\n${out}${err}")
endif()
# Today's is right: against itself it runs (a contended host may end it with 3).
execute_process(COMMAND ${compare} Known Known --workload=^Mainstr/sum$ --rounds=3 --processes=1
                        --placements=1
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT (code EQUAL 0 OR code EQUAL 3))
    message(FATAL_ERROR "today's Known did not run against itself (${code}):\n${out}${err}")
endif()
file(REMOVE_RECURSE ${BINARY})
