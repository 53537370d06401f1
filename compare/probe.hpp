// The host probe, timed in every round beside the routines: a round whose probe took well above
// the lowest any process saw ran on a contended host.
//
// Fixed work that competes for what the routines use: each step scans a 4 KiB buffer in the
// first-level cache with 16-byte loads, compares and byte masks, and advances eight independent
// multiply chains. On a shared host another guest's thread on the same core slowed the scan by up
// to 1.75 times where the chains moved 1.3 and a chain of dependent loads 1.15
// (tools/measure/host_states.sh): a probe of multiplies alone let rounds pass for quiet in which
// the vector units were shared.
#pragma once

#include <cstdint>

// About the ticks of every sample: of a batch of calls, and of the probe.
constexpr double SampleTicks = 1e6;

// The ticks `steps` of the probe take.
std::uint64_t TimeProbe(std::uint64_t steps);

// The probe's steps for about SampleTicks on this host as it is now.
std::uint64_t ProbeSteps();
