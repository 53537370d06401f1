// Copies of a routine compiled at set offsets past a 64-byte line, for the paired comparison.
//
// Where a routine starts relative to a 64-byte line moves its figures by a few per cent (an
// identical copy 24 to 48 bytes past a line reads up to 2.7 % slower on Mainstr), so a
// comparison of two builds times each at several offsets and takes the median. A copy is the
// routine's own source compiled again under a renamed symbol with -falign-functions=64 and
// -fpatchable-function-entry=N,N, which puts N bytes of padding before the entry and none
// behind it; the body is the same code. GCC and Clang (MinGW's GCC too) take both flags, so
// this works for any routine whose source the project compiles (see instrbench_placed_routine
// in bench/CMakeLists.txt); a routine from a library, such as strstr, runs where it is linked.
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

// Every copy the build made, in the order they were declared.
std::span<const PlacedCopy* const> PlacedCopies();

// A slowdown planted behind a copy's call, `steps` loads long, for the comparison's own
// targets: a routine known to be slower by a measured amount.
inline void PlantedDelay(std::int32_t steps) {
    static volatile std::uint32_t step = 1;
    std::uint32_t sum = 0;
    for (std::int32_t i = 0; i < steps; ++i)
        sum += step;
    step = sum | 1;
}
