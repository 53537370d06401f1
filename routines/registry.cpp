// The list as the programs see it: our entries, the field's, then the user's, checked
// once before any program uses them; and the one checked call that every walker goes through.
#include "routines/routines.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string_view>

// Our routines, in their order (routines.cpp).
std::span<const RoutineEntry> OurRoutines();

namespace {

// Filled by registrations before main; a function's static, so that a registration in any file
// finds it built whatever the order in which the files' constants are made.
std::vector<RoutineEntry>& Registered() {
    static std::vector<RoutineEntry> registered;
    return registered;
}

// The field's routines (peers/), with their places.
struct PlacedPeer {
    PeerPlace place;
    RoutineEntry entry;
};
std::vector<PlacedPeer>& RegisteredPeers() {
    static std::vector<PlacedPeer> peers;
    return peers;
}

std::string Quoted(const char* name) {
    return std::string("entry \"") + (name == nullptr ? "" : name) + "\": ";
}

// A routine's name travels as it is: as the first part of the benchmark's row names
// (Routine/Workload/Size), which tools/plot.py splits at '/'; in --benchmark_filter, a regular
// expression that a leading '-' negates; on the command lines of the comparison and the
// certificate, and in the certificate's replay lines, which a shell reads; and the comparison
// keeps '@' for a baseline revision's copy and '~' for a variant build. These characters pass
// through every one of them as they are ('.' in a filter matches itself among others).
bool Plain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

constexpr const char* NameRule = "the name may hold only letters, digits, '_', '-' and '.', "
                                 "and begins with a letter or a digit";

// The revisions of INSTRBENCH_BASELINE, space-separated (routines/CMakeLists.txt): a name
// "<name>@<revision>" is a baseline's copy only for one of them.
#ifndef INSTRBENCH_BASELINE_REVISIONS
#define INSTRBENCH_BASELINE_REVISIONS ""
#endif

bool IsBaselineRevision(std::string_view revision) {
    std::string_view rest = INSTRBENCH_BASELINE_REVISIONS;
    while (!rest.empty()) {
        const std::size_t space = rest.find(' ');
        if (rest.substr(0, space) == revision && !revision.empty()) return true;
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    return false;
}

std::string Shown(char c) {
    if (c > ' ' && c < 0x7f) return std::string("'") + c + "'";
    if (c == ' ') return "a space";
    char hex[16];
    std::snprintf(hex, sizeof hex, "byte 0x%02x", static_cast<unsigned char>(c));
    return hex;
}

// Why the name's character `c` cannot be carried.
std::string WhyNot(char c, std::string_view name) {
    switch (c) {
    case '/':
        return "'/' parts the benchmark's row names (Routine/Workload/Size), which the pictures "
               "split at it";
    case '@': {
        const std::string_view revision = name.substr(name.find('@') + 1);
        return "'@' names a baseline revision's copy (<name>@<revision>), and this build has no "
               "baseline revision \"" +
               std::string(revision) + "\" (INSTRBENCH_BASELINE)";
    }
    case '~':
        return "'~' names a variant build in instrbench_compare (<name>~<variant>)";
    default:
        return Shown(c) + " does not pass as it is through --benchmark_filter (a regular "
                          "expression) or a shell";
    }
}

// What in `name` the benchmark, the pictures, the comparison or a command line cannot carry,
// or empty. A baseline's copy, "<name>@<revision>" for a revision of this build's
// INSTRBENCH_BASELINE, is held to the rule before its '@'; its revision may hold '~' too
// (HEAD~1), as the comparison takes the copy's name whole.
std::string NameProblem(std::string_view name) {
    const std::size_t at = name.find('@');
    const bool copy = at != std::string_view::npos && IsBaselineRevision(name.substr(at + 1));
    const std::string_view own = copy ? name.substr(0, at) : name;
    if (own.empty()) return std::string(NameRule) + ": it has no name before its '@'";
    for (std::size_t k = 0; k < own.size(); ++k) {
        if (!Plain(own[k])) return std::string(NameRule) + ": " + WhyNot(own[k], name);
        const bool letterOrDigit = own[k] != '_' && own[k] != '-' && own[k] != '.';
        if (k == 0 && !letterOrDigit)
            return std::string(NameRule) + ": it begins with " + Shown(own[k]) +
                   (own[k] == '-' ? ", which a command line reads as an option and "
                                    "--benchmark_filter as a negation"
                                  : "");
    }
    if (!copy) return "";
    for (const char c : name.substr(at + 1))
        if (!Plain(c) && c != '~')
            return "the revision after '@' may hold only letters, digits, '_', '-', '.' and "
                   "'~': " +
                   WhyNot(c, name);
    return "";
}

} // namespace

RoutineRegistration::RoutineRegistration(const RoutineEntry& entry) {
    Registered().push_back(entry);
}

PeerRegistration::PeerRegistration(PeerPlace place, const RoutineEntry& entry) {
    RegisteredPeers().push_back({place, entry});
}

std::string EntryProblems(const RoutineEntry& entry) {
    std::string problems;
    const std::string who = Quoted(entry.name);
    auto refuse = [&](const std::string& why) { problems += who + why + "\n"; };
    if (entry.name == nullptr || entry.name[0] == '\0')
        refuse("has no name");
    else if (const std::string why = NameProblem(entry.name); !why.empty())
        refuse(why);
    if (entry.search == nullptr) refuse("has no adapter (search)");
    if (entry.model == nullptr) refuse("has no model");
    if (entry.prepare != nullptr && entry.release == nullptr)
        refuse("has a prepare but no release");

    const ReadContract& c = entry.contract;
    const struct {
        const char* field;
        std::int32_t value;
    } bounds[] = {{"textHead", c.textHead},
                  {"textBlock", c.textBlock},
                  {"pastTextZero", c.pastTextZero},
                  {"patternHead", c.patternHead},
                  {"pastPatternZero", c.pastPatternZero}};
    for (const auto& b : bounds) {
        const std::string named = std::string(b.field) + " is " + std::to_string(b.value);
        if (b.value < 0) refuse(named + ": a read bound cannot be negative");
        if (b.value > MaxReadBound)
            refuse(named + ": the harness places at most " + std::to_string(MaxReadBound) +
                   " readable bytes around a text or a pattern");
    }
    if (c.textBlock > 0 && !std::has_single_bit(static_cast<std::uint32_t>(c.textBlock)))
        refuse("textBlock is " + std::to_string(c.textBlock) +
               ": an aligned block is a power of two bytes");
    if (c.patternCopyAfterText && (c.patternHead != 0 || c.pastPatternZero != 0))
        refuse("patternHead and pastPatternZero must be 0 with patternCopyAfterText: the "
               "routine reads the copy through its zero and no further");
    if (c.minPatternLength < 0)
        refuse("minPatternLength is " + std::to_string(c.minPatternLength) +
               ": a pattern cannot be shorter than 0 bytes");
    if (c.minPatternLength > c.maxPatternLength)
        refuse("the pattern-length range " + std::to_string(c.minPatternLength) + " to " +
               std::to_string(c.maxPatternLength) + " is empty");
    for (std::size_t k = 0; k < entry.knownAnswers.size(); ++k) {
        const KnownAnswer& answer = entry.knownAnswers[k];
        if (answer.text == nullptr || answer.pattern == nullptr) {
            refuse("known answer " + std::to_string(k) + " has no text or no pattern");
            continue;
        }
        const auto length = static_cast<std::int64_t>(std::strlen(answer.pattern));
        if (length < c.minPatternLength || length > c.maxPatternLength)
            refuse("known answer " + std::to_string(k) + " has a pattern of " +
                   std::to_string(length) + " bytes, outside the contract's range");
    }
    return problems;
}

std::string ListProblems(std::span<const RoutineEntry> entries) {
    std::string problems;
    for (const RoutineEntry& entry : entries)
        problems += EntryProblems(entry);
    // The fuzzer and the certificate pick a routine or a length count by its name.
    std::vector<std::string_view> names;
    for (const RoutineEntry& entry : entries)
        if (entry.name != nullptr) names.push_back(entry.name);
    for (const LengthEntry& length : MeasuredLengths())
        names.push_back(length.name);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const auto first = std::find(names.begin(), names.end(), names[k]);
        if (first - names.begin() != static_cast<std::ptrdiff_t>(k)) continue;
        const auto count = std::count(names.begin(), names.end(), names[k]);
        if (count > 1)
            problems += Quoted(std::string(names[k]).c_str()) + "the name is given to " +
                        std::to_string(count) + " entries\n";
    }
    return problems;
}

std::span<const RoutineEntry> MeasuredRoutines() {
    static const std::vector<RoutineEntry> list = [] {
        const std::span<const RoutineEntry> ours = OurRoutines();
        std::vector<RoutineEntry> all(ours.begin(), ours.end());
        std::vector<PlacedPeer> peers = RegisteredPeers();
        std::stable_sort(peers.begin(), peers.end(), [](const PlacedPeer& a, const PlacedPeer& b) {
            return a.place < b.place;
        });
        for (const PlacedPeer& peer : peers)
            all.push_back(peer.entry);
        std::vector<RoutineEntry> registered = Registered();
        std::stable_sort(registered.begin(), registered.end(),
                         [](const RoutineEntry& a, const RoutineEntry& b) {
                             return std::strcmp(a.name ? a.name : "", b.name ? b.name : "") < 0;
                         });
        all.insert(all.end(), registered.begin(), registered.end());
        const std::string problems = ListProblems(all);
        if (!problems.empty()) {
            std::fprintf(stderr, "instrbench: the routine list refuses these entries:\n%s",
                         problems.c_str());
            std::fflush(stderr);
            std::exit(2);
        }
        return all;
    }();
    return list;
}

CheckedResult ContinuedCall(const RoutineEntry& entry, SearchCall call) {
    const bool prepareHere = entry.prepare != nullptr && call.prepared == nullptr;
    if (prepareHere) call.prepared = entry.prepare(call.pattern, call.patternLength);
    const std::int32_t expected = entry.model(call);
    const std::int32_t got = entry.search(call);
    if (prepareHere && entry.release != nullptr) entry.release(call.prepared);
    return {got, expected};
}

CheckedResult CheckedCall(const RoutineEntry& entry, SearchCall call) {
    if (entry.reset != nullptr) entry.reset();
    return ContinuedCall(entry, call);
}

PreparedCalls::PreparedCalls(const RoutineEntry& entry, std::span<const SearchCall> calls)
    : entry_(entry), calls_(calls.begin(), calls.end()) {
    for (SearchCall& call : calls_) {
        if (entry_.prepare == nullptr || call.prepared != nullptr) continue;
        call.prepared = entry_.prepare(call.pattern, call.patternLength);
        made_.push_back(call.prepared);
    }
}

PreparedCalls::~PreparedCalls() {
    if (entry_.release == nullptr) return;
    for (const void* prepared : made_)
        entry_.release(prepared);
}

std::size_t ReadableAfterTextZero(const ReadContract& contract, const char* text,
                                  std::size_t length) {
    const std::uintptr_t zero = reinterpret_cast<std::uintptr_t>(text) + length;
    std::uintptr_t end = zero + 1 + static_cast<std::uintptr_t>(contract.pastTextZero);
    end = std::max(end, reinterpret_cast<std::uintptr_t>(text) +
                            static_cast<std::uintptr_t>(contract.textHead));
    if (contract.textBlock > 0) {
        const std::uintptr_t block = static_cast<std::uintptr_t>(contract.textBlock);
        end = std::max(end, (zero / block + 1) * block);
    }
    return static_cast<std::size_t>(end - (zero + 1));
}

std::size_t ReadableAfterPatternZero(const ReadContract& contract, std::size_t length) {
    const std::size_t head = static_cast<std::size_t>(contract.patternHead);
    const std::size_t fromHead = head > length + 1 ? head - (length + 1) : 0;
    return std::max(fromHead, static_cast<std::size_t>(contract.pastPatternZero));
}
