# INSTRBENCH_BASELINE: routines of other git revisions, built beside today's into the same
# programs, so that one run can time a change against its earlier self. For each revision named
# (a list, for example HEAD~1 or v1.0;abc1234), the routine sources of that revision are taken
# from git, wrapped in a namespace of their own so their symbols cannot meet today's, and listed
# as "<name>@<revision>" with today's model, contract and answers for <name>:
# - ours: the files of search/ in the table below, with every header of search/ that the
#   revision has (search.hpp and the helpers its routine files share);
# - a user's: every file of routines/user/ and of INSTRBENCH_USER_ROUTINES that lies inside the
#   repository and exists in that revision; its registration is renamed the same way.
# A revision is resolved when the build is configured, and again whenever HEAD moves. Like
# INSTRBENCH_USER_ROUTINES, the variable stays in the build's cache for the configures the build
# tool runs by itself, so every configure names each revision and how to clear them.
set(INSTRBENCH_BASELINE "" CACHE STRING
    "Git revisions whose routines are listed beside today's as <name>@<revision>; kept until -DINSTRBENCH_BASELINE= clears it")

# Our routine sources and how each routine is called: file, routine, call shape.
set(instrbench_baseline_routines
    "instr_qv.cpp|InstrQV|find4"
    "instr_fl.cpp|InstrFL|find4"
    "instr_ref.cpp|InstrRef|find4"
    "in_string.cpp|InString|find3"
    "bm_ors_db.cpp|BMOrsDB|skip")

# Writes `file` of `commit` to `out`; sets `found` to whether that revision has it, and
# `hoisted` to the include lines of the file that do not name the revision's own search/.
function(instrbench_git_show commit file out found)
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} cat-file -e ${commit}:${file}
                    RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
    if(missing)
        set(${found} FALSE PARENT_SCOPE)
        return()
    endif()
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} show ${commit}:${file}
                    OUTPUT_VARIABLE text RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "instrbench: cannot read ${file} at ${commit}")
    endif()
    # The revision's own headers of search/, by their place in the copy, not today's.
    string(REGEX REPLACE "#include \"search/" "#include \"${root}/search/" text "${text}")
    file(WRITE ${out}.new "${text}")
    file(COPY_FILE ${out}.new ${out} ONLY_IF_DIFFERENT)
    file(REMOVE ${out}.new)
    # Every other header it takes in is included before the namespace opens, so that the
    # standard library's and the project's declarations stay where they belong; inside, the
    # same include lines then find their guards set.
    string(REGEX MATCHALL "#include [<\"][^>\"]+[>\"]" includes "${text}")
    list(FILTER includes EXCLUDE REGEX "${root}")
    list(REMOVE_DUPLICATES includes)
    set(${found} TRUE PARENT_SCOPE)
    set(hoisted "${includes}" PARENT_SCOPE)
endfunction()

# Sets `hoisted` to the include lines of `header_hoisted` and `hoisted`, one a line, for a
# wrapper to put before its namespace.
macro(instrbench_hoisted_lines)
    set(hoisted ${header_hoisted} ${hoisted})
    list(REMOVE_DUPLICATES hoisted)
    list(JOIN hoisted "\n" hoisted)
endmacro()

# The declaration of `routine` in namespace `space`, the call of it over a SearchCall `c`, and
# the adapter and registration that list it as `name` (InstrRef, which keeps its last match, gets a reset of its own copy's).
function(instrbench_adapter space routine shape name)
    if(shape STREQUAL "find4")
        set(declaration "std::int32_t ${routine}(std::int32_t, const char*, const char*, std::int32_t);\n")
        set(call "${space}::${routine}(c.start, c.text, c.pattern, c.mode)")
    elseif(shape STREQUAL "find3")
        set(declaration "std::int32_t ${routine}(std::int32_t, const char*, const char*);\n")
        set(call "${space}::${routine}(c.start, c.text, c.pattern)")
    else()
        set(declaration "std::int32_t ${routine}(const char*, const char*, std::int32_t);\n")
        set(call "${space}::${routine}(c.text, c.pattern, c.patternLength)")
    endif()
    string(MAKE_C_IDENTIFIER "${name}" id)
    set(code "")
    set(reset nullptr)
    if(routine STREQUAL "InstrRef")
        string(APPEND code "void Reset_${id}() {\n    ResetListed(\"${routine}\");\n"
                           "    ${space}::${routine}(1, \"ab\", \"ab\", 0);\n}\n")
        set(reset Reset_${id})
    endif()
    string(APPEND code
           "std::int32_t Call_${id}(const SearchCall& c) {\n    return ${call};\n}\n"
           "const BaselineRegistration Register_${id}{\"${routine}\", \"${name}\", Call_${id}, ${reset}};\n")
    set(adapter_declaration "${declaration}" PARENT_SCOPE)
    set(adapter_call "${call}" PARENT_SCOPE)
    set(adapter_code "${code}" PARENT_SCOPE)
endfunction()

# The sources to add to the routine list for every revision of INSTRBENCH_BASELINE, given
# today's user routine files (absolute paths).
function(instrbench_baseline_sources out_var user_files)
    set(sources "")
    if(INSTRBENCH_BASELINE STREQUAL "")
        set(${out_var} "" PARENT_SCOPE)
        return()
    endif()
    find_package(Git QUIET)
    if(NOT GIT_FOUND)
        message(FATAL_ERROR "instrbench: INSTRBENCH_BASELINE needs git")
    endif()
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} rev-parse --git-path HEAD
                    OUTPUT_VARIABLE head_file OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} rev-parse --symbolic-full-name HEAD
                    OUTPUT_VARIABLE head_ref OUTPUT_STRIP_TRAILING_WHITESPACE)
    foreach(watched ${head_file} .git/${head_ref})
        if(NOT IS_ABSOLUTE ${watched})
            set(watched ${PROJECT_SOURCE_DIR}/${watched})
        endif()
        if(EXISTS ${watched})
            set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                         ${watched})
        endif()
    endforeach()

    foreach(revision ${INSTRBENCH_BASELINE})
        execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} rev-parse --verify --quiet
                                "${revision}^{commit}"
                        OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE unknown)
        if(unknown)
            message(FATAL_ERROR "instrbench: INSTRBENCH_BASELINE names '${revision}', which is not a revision of ${PROJECT_SOURCE_DIR}")
        endif()
        string(MAKE_C_IDENTIFIER "${revision}" tag)
        set(space instrbench_baseline_${tag})
        set(root ${PROJECT_BINARY_DIR}/baseline/${tag})
        instrbench_git_show(${commit} search/search.hpp ${root}/search/search.hpp has_header)
        if(NOT has_header)
            message(FATAL_ERROR "instrbench: INSTRBENCH_BASELINE revision '${revision}' has no search/search.hpp")
        endif()
        # Every other header of the revision's search/ (the helpers its routine files share),
        # and what each of them takes in: that too goes before the namespace, so that no
        # standard or system header (<emmintrin.h> among them) is ever included inside it.
        set(header_hoisted "${hoisted}")
        execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} ls-tree --name-only ${commit} search/
                        OUTPUT_VARIABLE search_files RESULT_VARIABLE failed
                        OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(failed)
            message(FATAL_ERROR "instrbench: cannot list search/ at ${commit}")
        endif()
        string(REPLACE "\n" ";" search_files "${search_files}")
        list(FILTER search_files INCLUDE REGEX "^search/[^/]+\\.hpp$")
        list(REMOVE_ITEM search_files search/search.hpp)
        foreach(header ${search_files})
            instrbench_git_show(${commit} ${header} ${root}/${header} has_file)
            list(APPEND header_hoisted ${hoisted})
        endforeach()

        set(declarations "")
        set(registrations "")
        set(listed "")
        # Today's routines that the revision lacks, and their files, named together below.
        set(lacked "")
        set(lacked_files "")
        foreach(row ${instrbench_baseline_routines})
            string(REPLACE "|" ";" row "${row}")
            list(GET row 0 file)
            list(GET row 1 routine)
            list(GET row 2 shape)
            instrbench_git_show(${commit} search/${file} ${root}/search/${file} has_file)
            if(NOT has_file)
                list(APPEND lacked ${routine})
                list(APPEND lacked_files search/${file})
                string(MAKE_C_IDENTIFIER "${routine}" id)
                string(APPEND registrations "const BaselineAbsence Absent_${id}{\"${routine}@${revision}\", \"revision ${revision} (${commit}) has no search/${file}\"};\n")
                continue()
            endif()
            set(wrapper ${root}/wrap_${file})
            instrbench_hoisted_lines()
            file(CONFIGURE OUTPUT ${wrapper} CONTENT [=[
// Generated: search/@file@ of revision @revision@ (@commit@), in a namespace of its own.
#include "routines/baseline.hpp"
@hoisted@
namespace @space@ {
#include "@root@/search/@file@"
}
]=] @ONLY)
            list(APPEND sources ${wrapper})
            instrbench_adapter(${space} ${routine} ${shape} "${routine}@${revision}")
            # The same source at the comparison's placements, its routine renamed by a define,
            # held to the code of the wrapper's object.
            string(REPLACE "${space}::" "" placed_call "${adapter_call}")
            string(REGEX REPLACE ";\n$" "" placed_declaration "${adapter_declaration}")
            set_property(GLOBAL APPEND PROPERTY INSTRBENCH_BASELINE_COPIES
                         "${routine}@${revision}|${routine}|${root}/search/${file}|${routine}|${placed_declaration}|${placed_call}|${wrapper}")
            string(APPEND declarations "${adapter_declaration}")
            string(APPEND registrations "${adapter_code}")
            list(APPEND listed ${routine})
        endforeach()

        # A user's routine files that the repository tracks, as they were in that revision.
        foreach(item ${user_files})
            file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${item})
            if(relative MATCHES "^\\.\\./")
                message(STATUS "instrbench: ${item} lies outside the repository: no baseline of it")
                continue()
            endif()
            string(MAKE_C_IDENTIFIER "${relative}" file_tag)
            instrbench_git_show(${commit} ${relative} ${root}/user/${file_tag}.cpp has_file)
            if(NOT has_file)
                message(STATUS "instrbench: revision ${revision} has no ${relative}: no baseline of its routines")
                continue()
            endif()
            set(wrapper ${root}/wrap_user_${file_tag}.cpp)
            instrbench_hoisted_lines()
            file(CONFIGURE OUTPUT ${wrapper} CONTENT [=[
// Generated: @relative@ of revision @revision@ (@commit@), in a namespace of its own, its
// entries listed under "<name>@@revision@".
#include "routines/baseline.hpp"
@hoisted@
namespace @space@ {
struct RoutineRegistration {
    explicit RoutineRegistration(const RoutineEntry& entry) { RegisterRenamed(entry, "@@revision@"); }
};
#include "@root@/user/@file_tag@.cpp"
}
]=] @ONLY)
            list(APPEND sources ${wrapper})
            list(APPEND listed "${relative}")
            # The revision's file at the comparison's placements, as today's are placed.
            set_property(GLOBAL APPEND PROPERTY INSTRBENCH_BASELINE_USER_COPIES
                         "${revision}|${tag}|${root}/user/${file_tag}.cpp|${wrapper}")
        endforeach()

        set(registration ${root}/register.cpp)
        # The commit as the tools name it beside the revision (a build's own revision alike).
        string(SUBSTRING "${commit}" 0 12 short_commit)
        file(CONFIGURE OUTPUT ${registration} CONTENT [=[
// Generated: the routines of revision @revision@ (@commit@) in the list, as <name>@@revision@.
#include "routines/baseline.hpp"

#include <cstdint>

namespace @space@ {
@declarations@}

namespace {
const BaselineRevision Revision{"@revision@", "@short_commit@"};
@registrations@} // namespace
]=] @ONLY)
        list(APPEND sources ${registration})
        message(STATUS "instrbench: baseline ${revision} (${commit}), from INSTRBENCH_BASELINE (kept in this build's cache for every later configure; -DINSTRBENCH_BASELINE= clears it): ${listed}")
        if(lacked)
            list(TRANSFORM lacked APPEND "@${revision}" OUTPUT_VARIABLE absent)
            list(JOIN lacked ", " lacked)
            list(JOIN lacked_files ", " lacked_files)
            list(JOIN absent ", " absent)
            message(STATUS "instrbench: baseline ${revision} lacks ${lacked} (it has no ${lacked_files}): no ${absent}")
        endif()
    endforeach()
    set(${out_var} ${sources} PARENT_SCOPE)
endfunction()
