/*
 * Turns the address and size of a stopped access into one line that names the byte by its offset
 * from a bound of the text or the pattern. OutsideTheContract takes the run nearest the address by
 * Distance, decides which end was crossed, and has From write each position relative to that
 * bound. Address 0 gives an empty line, and an address more than 8192 bytes from the nearest run
 * is given in hexadecimal only.
 */
#include "certify/outside.hpp"

#include <cstdio>

namespace {

struct Run {
    const char* startName; // what a byte before the start is named after: "text", "pattern"
    const char* endName;   // what a byte past the end is: "text", "pattern", "copy"
    PlacedRun at;
};

// How far `address` lies outside the run: 0 inside it.
std::uintptr_t Distance(const PlacedRun& run, std::uintptr_t address) {
    if (address < run.start) return run.start - address;
    // `end` is itself the first byte outside, hence the + 1: for a run [100, 110) both 99 and 110
    // are at distance 1.
    if (address >= run.end) return address - run.end + 1;
    return 0;
}

// `address` from a bound: "start-1", "zero+3", "zero".
std::string From(const char* bound, std::uintptr_t base, std::uintptr_t address) {
    char text[64];
    if (address == base) return bound;
    std::snprintf(
        text, sizeof text, "%s%c%llu", bound, address > base ? '+' : '-',
        static_cast<unsigned long long>(address > base ? address - base : base - address));
    return text;
}

} // namespace

std::string OutsideTheContract(const PlacedRuns& runs, const StoppedRead& read) {
    if (read.address == 0) return "";
    const Run candidates[2] = {{"text", runs.copyAfterText ? "copy" : "text", runs.text},
                               {"pattern", "pattern", runs.pattern}};
    const Run* run = nullptr;
    for (const Run& candidate : candidates) {
        // An end of 0 marks a run that was not placed; it must not compete for the nearest.
        if (candidate.at.end == 0) continue;
        if (run == nullptr ||
            Distance(candidate.at, read.address) < Distance(run->at, read.address))
            run = &candidate;
    }
    const char* verb = read.write ? "written" : "read";
    const char* noun = read.write ? "write" : "read";
    // Further than the harness ever leaves room around a run: a read of neither.
    if (run == nullptr || Distance(run->at, read.address) > 8192) {
        char hex[40];
        std::snprintf(hex, sizeof hex, "%#llx", static_cast<unsigned long long>(read.address));
        return std::string("a byte ") + verb + " at " + hex +
               ", far outside the text and the pattern";
    }

    const std::uintptr_t first = read.address;
    // An unknown size counts as one byte, which makes `last` equal to `first`.
    const std::uintptr_t last = first + (read.size > 0 ? read.size : 1) - 1;
    // Both ends of the access are tested, since one that starts inside the run can still end
    // outside it. If it crosses both bounds, the start is the one reported.
    const bool before = first < run->at.start;
    const bool past = last >= run->at.end;
    if (!before && !past)
        return std::string("a ") + noun + " of " + run->startName + " " +
               From("start", run->at.start, first) + ", inside the contract, was stopped";
    // The byte outside that lies nearest the bound it crossed, named from that bound.
    const char* from = before ? "start" : "zero";
    const std::uintptr_t base = before ? run->at.start : run->at.zero;
    // With the zero at 1000 and `end` at 1001, a 16-byte read at 993 runs to 1008: `first` is
    // still inside, so the byte named is 1001, "zero+1", and the span is "zero-7 to zero+8".
    // Before the start, a read that reaches into the run is named by start-1.
    const std::uintptr_t outside = before ? (last < run->at.start ? last : run->at.start - 1)
                                          : (first > run->at.end ? first : run->at.end);
    const std::string where =
        std::string(before ? run->startName : run->endName) + " " + From(from, base, outside);
    const std::string bound =
        before ? std::string("nothing before the start is readable")
               : "the contract ends at " + (run->at.end - 1 == run->at.zero
                                                ? std::string("the zero")
                                                : From("zero", base, run->at.end - 1));
    if (read.size == 0)
        return std::string("a ") + noun + " reached " + where + ", on a no-access page (" + bound +
               ")";
    const std::string span = read.size == 1
                                 ? From(from, base, first)
                                 : From(from, base, first) + " to " + From(from, base, last);
    return std::string("first byte ") + verb + " outside the contract: " + where + " (" + bound +
           "), in a " + std::to_string(read.size) + "-byte " + noun + " of " + span;
}
