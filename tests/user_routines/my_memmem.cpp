// A routine of one's own that only glibc can build (memmem), guarded so that the Windows and
// other non-glibc builds of the list leave it out. Built by the user-routine tests only.
#include "routines/routines.hpp"

#if INSTRBENCH_TARGET_GLIBC
#include <cstring>

namespace {

std::int32_t CallMyMemmem(const SearchCall& call) {
    const void* found = memmem(call.text, std::strlen(call.text), call.pattern,
                               static_cast<std::size_t>(call.patternLength));
    return found == nullptr
               ? 0
               : static_cast<std::int32_t>(static_cast<const char*>(found) - call.text) + 1;
}

const RoutineRegistration Registration{{.name = "MyMemmem",
                                        .search = CallMyMemmem,
                                        .model = FirstMatch,
                                        .contract = ReadContract{},
                                        .knownAnswers = FirstMatchAnswers()}};

} // namespace
#endif
