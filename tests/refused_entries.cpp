// Registrations the routine list must refuse, built only into the programs that show it does:
// contracts the harness cannot place, one name given twice, and names that the benchmark's rows,
// the pictures, the comparison or a command line cannot carry.
#include "routines/routines.hpp"

namespace {

std::int32_t NotCalled(const SearchCall&) {
    return 0;
}

const RoutineRegistration NegativeBound{{.name = "negative_bound",
                                         .search = NotCalled,
                                         .model = NotCalled,
                                         .contract = {.pastTextZero = -1}}};
const RoutineRegistration HeadTooLarge{{.name = "head_too_large",
                                        .search = NotCalled,
                                        .model = NotCalled,
                                        .contract = {.textHead = MaxReadBound + 1}}};
const RoutineRegistration EmptyLengthRange{
    {.name = "empty_length_range",
     .search = NotCalled,
     .model = NotCalled,
     .contract = {.minPatternLength = 9, .maxPatternLength = 8}}};
const RoutineRegistration Once{{.name = "twice", .search = NotCalled, .model = NotCalled}};
const RoutineRegistration Again{{.name = "twice", .search = NotCalled, .model = NotCalled}};

// Names the list cannot carry; the build that runs these has no baseline revision "fast".
const RoutineRegistration BadNames[] = {
    RoutineRegistration{{.name = "Naive/v2", .search = NotCalled, .model = NotCalled}},
    RoutineRegistration{{.name = "Naive@fast", .search = NotCalled, .model = NotCalled}},
    RoutineRegistration{{.name = "Naive~x", .search = NotCalled, .model = NotCalled}},
    RoutineRegistration{{.name = "Naive v2", .search = NotCalled, .model = NotCalled}},
    RoutineRegistration{{.name = "-Naive", .search = NotCalled, .model = NotCalled}},
    RoutineRegistration{{.name = "", .search = NotCalled, .model = NotCalled}},
};

} // namespace
