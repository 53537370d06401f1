// Routines of another git revision in the list, beside today's (the build's
// INSTRBENCH_BASELINE): the build compiles that revision's routine sources in a namespace of
// their own and registers each here under "<name>@<revision>", so that one program times a
// change against its earlier self.
#pragma once

#include "routines/routines.hpp"

#include <cstdint>
#include <string>

// Lists `search` as `name` ("<of>@<revision>"), with today's model, contract and answers for
// the entry `of`: the rules of a routine stay today's, only its code is the revision's. `reset`
// replaces today's entry's reset; it calls ResetListed(of) for the model's state, then puts the
// revision's own kept state back. Nothing is listed when today's list has no `of`.
struct BaselineRegistration {
    BaselineRegistration(const char* of, const char* name,
                         std::int32_t (*search)(const SearchCall& call), void (*reset)() = nullptr);
};

// Registers `entry` with `suffix` appended to its name: a user's registration, compiled from
// another revision.
void RegisterRenamed(const RoutineEntry& entry, const char* suffix);

// Calls the reset of today's entry `name`, if it has one.
void ResetListed(const char* name);

// A routine that a revision of INSTRBENCH_BASELINE lacks: the build notes it, so that a tool
// asked for "<name>@<revision>" can say why the list has no such entry.
struct BaselineAbsence {
    BaselineAbsence(const char* name, const char* why);
};

// Why the list has no entry `name` although it looks like a baseline's ("<name>@<revision>"),
// or null when nothing is known of it.
const char* WhyNotListed(const char* name);

// A revision of INSTRBENCH_BASELINE and the commit the build resolved it to, whose sources its
// routines were compiled from; the build registers one for each revision.
struct BaselineRevision {
    BaselineRevision(const char* revision, const char* commit);
};

// The commit of `revision` ("HEAD~1"), or null when this build has no baseline of that name.
const char* BaselineCommit(const char* revision);

// Every baseline revision of this build with its commit, "HEAD~1 = 819afdd3e0d2", "; " between;
// empty when there is none.
std::string BaselineCommits();
