// The fixed cases of the exact-bound sweep: texts and patterns that each routine of the list is
// tried on at every alignment, with its readable bytes ending where its contract says and each
// kind of trap behind the zeros. One table for the certificate's sweep (certify/cases.cpp) and
// the routine list's test (tests/routine_list_test.cpp); a routine takes the cases whose pattern
// length its contract admits.
#pragma once

#include <span>
#include <string>

struct SweepCase {
    std::string text, pattern;
};

std::span<const SweepCase> FixedSweepCases();
