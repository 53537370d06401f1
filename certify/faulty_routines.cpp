// Routines that are wrong on purpose, each in a way one check of the certificate exists for;
// built only into instrbench_certify_faulty, for the test that the certificate fails them and
// says where (certify.faults_are_reported).
#include "routines/routines.hpp"

#include <cstring>

namespace {

std::int32_t Position(const char* text, const char* found) {
    return found == nullptr ? 0 : static_cast<std::int32_t>(found - text) + 1;
}

// Reads the byte after the text's zero, which its contract does not give it.
std::int32_t ReadsOnePast(const SearchCall& call) {
    const std::size_t length = std::strlen(call.text);
    const volatile char* after = call.text + length + 1;
    static_cast<void>(*after);
    return Position(call.text, std::strstr(call.text, call.pattern));
}

// Right, but claims 2 bytes past the zero that it never reads.
std::int32_t ClaimsTooMuch(const SearchCall& call) {
    return Position(call.text, std::strstr(call.text, call.pattern));
}

// Wrong for every match beyond 64 KiB.
std::int32_t LosesLongPositions(const SearchCall& call) {
    const std::int32_t position = Position(call.text, std::strstr(call.text, call.pattern));
    return position > 65536 ? position - 1 : position;
}

const RoutineRegistration OverRead{{
    .name = "faulty_reads_one_past",
    .search = ReadsOnePast,
    .model = FirstMatch,
    .knownAnswers = FirstMatchAnswers(),
}};

const RoutineRegistration Loose{{
    .name = "faulty_claims_too_much",
    .search = ClaimsTooMuch,
    .model = FirstMatch,
    .contract = {.pastTextZero = 2},
    .knownAnswers = FirstMatchAnswers(),
}};

const RoutineRegistration Long{{
    .name = "faulty_loses_long_positions",
    .search = LosesLongPositions,
    .model = FirstMatch,
    .knownAnswers = FirstMatchAnswers(),
}};

} // namespace
