// The byte that a stopped read took outside its routine's read contract, named from the bound it
// crossed ("text zero+1", "pattern start-1"): a check's child records where each call's text and
// pattern lie before it makes the call, and the read that stopped it, from the signal (a
// no-access page: the faulting address) or from AddressSanitizer's report (address and size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One run as placed for a call: the routine may read [start, end) and nothing else.
struct PlacedRun {
    std::uintptr_t start = 0;
    std::uintptr_t zero = 0; // the zero the contract's end is counted from
    std::uintptr_t end = 0;  // one past the last byte the contract lets it read
};

struct PlacedRuns {
    PlacedRun text, pattern;
    bool copyAfterText = false; // one run: the text, the gap, the pattern's copy and its zero
};

// The read that stopped a check.
struct StoppedRead {
    std::uintptr_t address = 0; // 0: none known (a hang, a sanitizer report with no address)
    std::size_t size = 0;       // 0: not known (a page fault gives only the address)
    bool write = false;
    char kind[48] = {}; // AddressSanitizer's name for it (use-after-poison), or empty
};

// One line without indent: for AddressSanitizer "first byte read outside the contract: text
// zero+1 (the contract ends at the zero), in a 16-byte read of zero-7 to zero+8"; for a page
// "a read reached text zero+1, on a no-access page (the contract ends at the zero)". Empty when
// the read names no address.
std::string OutsideTheContract(const PlacedRuns& runs, const StoppedRead& read);
