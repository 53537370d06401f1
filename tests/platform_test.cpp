#include "platform/platform.hpp"

#include <gtest/gtest.h>

#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

#if defined(__linux__)
std::vector<int> AllowedNow() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}
#endif

// The comparison's children move their rounds from processor to processor with these: each
// index must land on its own processor, an index past the last must be refused, and the thread
// must be free to run anywhere again afterwards.
TEST(Processors, EachIndexRunsOnItsOwnProcessorAndAllComeBack) {
    const std::int32_t count = ProcessorCount();
    ASSERT_GE(count, 1);
#if defined(__linux__)
    const std::vector<int> allowed = AllowedNow();
    ASSERT_EQ(static_cast<std::size_t>(count), allowed.size());
    for (std::int32_t k = 0; k < count; ++k) {
        ASSERT_TRUE(RunOnProcessor(k)) << k;
        EXPECT_EQ(AllowedNow(), std::vector<int>{allowed[static_cast<std::size_t>(k)]}) << k;
        EXPECT_EQ(sched_getcpu(), allowed[static_cast<std::size_t>(k)]) << k;
    }
#endif
    EXPECT_FALSE(RunOnProcessor(count));
    EXPECT_FALSE(RunOnProcessor(-1));
    RunOnAnyProcessor();
#if defined(__linux__)
    EXPECT_EQ(AllowedNow(), allowed);
#endif
}

} // namespace
