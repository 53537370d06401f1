// How this build was made, from the definitions CMake compiles this file with, and the revision
// from the header that every build writes again (cmake/revision.cmake).
#include "console/machine.hpp"

#include "build_revision.hpp"

namespace {

// The flags one space apart: CMake's pieces leave a space where one of them is empty.
std::string OneSpaceApart(const char* text) {
    std::string flags;
    for (const char* c = text; *c; ++c) {
        if (*c == ' ' && (flags.empty() || flags.back() == ' ')) continue;
        flags += *c;
    }
    if (!flags.empty() && flags.back() == ' ') flags.pop_back();
    return flags;
}

} // namespace

BuildFacts ThisBuild() {
    const std::string type = INSTRBENCH_BUILD_TYPE;
    return {INSTRBENCH_COMPILER, type.empty() ? "none given" : type,
            OneSpaceApart(INSTRBENCH_CXX_FLAGS), INSTRBENCH_REVISION};
}
