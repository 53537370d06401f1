// The 44 correctness cases through both routines, against the known answers.
#include "driver/check.hpp"
#include "search/search.hpp"

#include <gtest/gtest.h>

namespace {

// Entry i belongs to CheckCases[i]. Positions count from 1 and 0 means not found: TestSubEx lies
// at offset 2420 of Mainstr, so case 4 gives 2421. Case 41 gives 59 again because it repeats the
// pair of case 1.
constexpr std::int32_t KnownResults[CheckCaseCount] = {
    59,  0,   0,   2421, 2489, 2487, 38,  15,  615, 615, 15,  15,   15,   15,   615,
    615, 615, 615, 615,  615,  615,  615, 615, 615, 635, 635, 635,  635,  15,   0,
    15,  0,   15,  0,    15,   0,    15,  0,   15,  0,   59,  2421, 2489, 2487,
};

TEST(CheckCases, ReferenceGivesTheKnownResults) {
    for (std::size_t i = 0; i < CheckCaseCount; ++i)
        EXPECT_EQ(InstrRef(1, CheckCases[i].source, CheckCases[i].pattern, 0), KnownResults[i])
            << "case " << i + 1 << " " << CheckCases[i].label;
}

// Held to the same table as the reference, so a failure here alone points at InstrQV.
TEST(CheckCases, BlockSearchAgreesOnEveryCase) {
    for (std::size_t i = 0; i < CheckCaseCount; ++i)
        EXPECT_EQ(InstrQV(1, CheckCases[i].source, CheckCases[i].pattern, 0), KnownResults[i])
            << "case " << i + 1 << " " << CheckCases[i].label;
}

} // namespace
