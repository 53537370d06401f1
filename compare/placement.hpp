// Copies of a routine compiled at set offsets past a 64-byte line, for the paired comparison.
//
// Where a routine starts relative to a 64-byte line moves its figures by a few per cent (an
// identical copy 24 to 48 bytes past a line reads up to 2.7 % slower on Mainstr), so a
// comparison of two builds times each at several offsets and takes the median. A copy is the
// routine's own source file compiled again, alone in its translation unit, with the flags of the
// list's object (-falign-functions=64 among them), its routine renamed by a define, and
// -fpatchable-function-entry=N,N, which puts N bytes of padding before every function's entry
// and none behind it: the code is the list's, instruction for instruction, only standing
// elsewhere (tests/check_placed_code.sh compares them). Where compare/place_code.sh writes the
// padding, each function also starts on a page of its own, so the copies of two routines at one
// offset share the low 12 bits of their addresses. GCC and Clang (MinGW's GCC too) take
// both flags, so this works for any routine whose source the project compiles (see
// instrbench_placed_routine in compare/CMakeLists.txt); a routine from a library, such as
// strstr, runs where it is linked.
//
// A user's routine file is copied the same way, with RoutineRegistration renamed to a
// registration that hands each entry to PlaceRegisteredEntry instead of the list, so its copies
// are its entries' own adapters (with the functions they call) at each offset.
#pragma once

#include "routines/routines.hpp"

#include <cstdint>
#include <span>

struct PlacedCopy {
    const char* name;    // what instrbench_compare takes: a list entry's name, or a variant's
    const char* entry;   // the list entry whose model, contract and prepare it shares
    std::int32_t offset; // bytes past a 64-byte line it was compiled to start at
    std::int32_t (*search)(const SearchCall& call);
    std::uintptr_t address; // of the routine itself, to show where it really landed
};

// Every copy the build made: those of compare/CMakeLists.txt in the order they were declared,
// then the user's entries', each name's in the order of the offsets. Call it after start-up.
std::span<const PlacedCopy* const> PlacedCopies();

// The copies declared in compare/CMakeLists.txt (the generated registry).
std::span<const PlacedCopy* const> DeclaredCopies();

// Records the copy of a user's entry compiled at `offset`, the `order`-th offset of the build,
// named `entry.name` with `suffix` appended; called at start-up by the renamed registrations.
// An entry with a reset is left where it is linked: its kept state lives in its own copy of the
// file, which the list's reset never reaches.
void PlaceRegisteredEntry(const RoutineEntry& entry, const char* suffix, std::int32_t offset,
                          std::int32_t order);

// A slowdown planted behind a copy's call, `steps` loads long, for the comparison's own
// targets: a routine known to be slower by a measured amount.
inline void PlantedDelay(std::int32_t steps) {
    static volatile std::uint32_t step = 1;
    std::uint32_t sum = 0;
    for (std::int32_t i = 0; i < steps; ++i)
        sum += step;
    step = sum | 1;
}
