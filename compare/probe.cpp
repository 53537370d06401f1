// The host probe: scans of a buffer in the first-level cache and multiply chains, in steps.
#include "compare/probe.hpp"

#include "compare/probe_scan.hpp"
#include "platform/platform.hpp"

#include <algorithm>

namespace {

volatile std::uint64_t ProbeSeed = 3;
volatile std::uint64_t ProbeSink = 0;
alignas(64) unsigned char ProbeBuffer[4096];
// Read through a volatile pointer: a compiler that sees the buffer stay zero scans nothing.
unsigned char* volatile ProbeBufferAddress = ProbeBuffer;

std::uint64_t RunProbe(std::uint64_t steps) {
    std::uint64_t x[8];
    for (int k = 0; k < 8; ++k)
        x[k] = ProbeSeed + static_cast<std::uint64_t>(k);
    const std::uint64_t first = ProbeSeed;
    const unsigned char* buffer = ProbeBufferAddress;
    std::uint64_t found = 0;
    for (std::uint64_t i = 0; i < steps; ++i) {
        // A byte that changes every step, so that no compiler scans once for all the steps.
        found += ScanForByte(buffer, static_cast<char>(first + i));
        for (int k = 0; k < 8; ++k)
            x[k] = x[k] * 0x9E3779B97F4A7C15ull + i;
    }
    std::uint64_t sum = found;
    for (int k = 0; k < 8; ++k)
        sum ^= x[k];
    return sum;
}

} // namespace

std::uint64_t TimeProbe(std::uint64_t steps) {
    const std::uint64_t t0 = ReadTimeStamp();
    ProbeSink = RunProbe(steps);
    return ReadTimeStamp() - t0;
}

// The probe's steps for about SampleTicks on this host as it is now.
std::uint64_t ProbeSteps() {
    std::uint64_t steps = 16;
    while (TimeProbe(steps) < SampleTicks / 4)
        steps *= 2;
    std::uint64_t best = ~std::uint64_t{0};
    for (int k = 0; k < 3; ++k)
        best = std::min(best, TimeProbe(steps));
    return std::max<std::uint64_t>(
        1, static_cast<std::uint64_t>(static_cast<double>(steps) * SampleTicks /
                                      static_cast<double>(best)));
}
