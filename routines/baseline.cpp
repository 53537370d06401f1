/*
 * Adds copies of today's entries to the routine list under other names, and keeps two small tables
 * for questions about baselines. A copy starts from an entry that Listed finds by name, or from
 * the caller's own; some fields are replaced, and a RoutineRegistration takes it into the list.
 * The tables are filled by the constructors of BaselineAbsence and BaselineRevision and read by
 * linear search, so the first of two equal names wins.
 */
#include "routines/baseline.hpp"

#include <cstring>
#include <string>
#include <vector>

// Our routines and the field's, in their order (routines.cpp): constants, so they can be read
// before main runs, from a registration.
std::span<const RoutineEntry> OurRoutines();

namespace {

// Names made here live as long as the program, as the list needs.
const char* Joined(const char* name, const char* revision) {
    return (new std::string(std::string(name) + revision))->c_str();
}

// Looks through OurRoutines only: the name of a peer or of a user's registration gives null.
const RoutineEntry* Listed(const char* name) {
    for (const RoutineEntry& entry : OurRoutines())
        if (std::strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
}

struct Absence {
    const char* name;
    const char* why;
};

struct Revision {
    const char* revision;
    const char* commit;
};

// Built at the first call, so a registration in another file can add to it before this file's own
// constants are made.
std::vector<Revision>& Revisions() {
    static std::vector<Revision> revisions;
    return revisions;
}

std::vector<Absence>& Absences() {
    static std::vector<Absence> absences;
    return absences;
}

} // namespace

BaselineRegistration::BaselineRegistration(const char* of, const char* name,
                                           std::int32_t (*search)(const SearchCall& call),
                                           void (*reset)()) {
    const RoutineEntry* today = Listed(of);
    if (today == nullptr) return;
    RoutineEntry entry = *today;
    entry.name = name;
    entry.search = search;
    // A null `reset` replaces today's too, so the copy then has none.
    entry.reset = reset;
    const RoutineRegistration registration{entry};
}

void RegisterRenamed(const RoutineEntry& entry, const char* suffix) {
    RoutineEntry renamed = entry;
    // The entry keeps only a pointer to its name, hence the string that is never freed.
    renamed.name = Joined(entry.name, suffix);
    const RoutineRegistration registration{renamed};
}

void ResetListed(const char* name) {
    const RoutineEntry* today = Listed(name);
    if (today != nullptr && today->reset != nullptr) today->reset();
}

BaselineAbsence::BaselineAbsence(const char* name, const char* why) {
    Absences().push_back({name, why});
}

const char* WhyNotListed(const char* name) {
    for (const Absence& absence : Absences())
        if (std::strcmp(absence.name, name) == 0) return absence.why;
    // Comes after the noted absences, whose reason is more exact; a name without '@' gets null.
    if (std::strchr(name, '@') != nullptr)
        return "no baseline of that revision in this build: configure with "
               "-DINSTRBENCH_BASELINE=<revision>";
    return nullptr;
}

BaselineRevision::BaselineRevision(const char* revision, const char* commit) {
    Revisions().push_back({revision, commit});
}

const char* BaselineCommit(const char* revision) {
    for (const Revision& r : Revisions())
        if (std::strcmp(r.revision, revision) == 0) return r.commit;
    return nullptr;
}

std::string BaselineCommits() {
    std::string text;
    for (const Revision& r : Revisions())
        text += (text.empty() ? "" : "; ") + std::string(r.revision) + " = " + r.commit;
    return text;
}
