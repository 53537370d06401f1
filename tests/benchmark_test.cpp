#include "corpus/corpus.hpp"
#include "driver/benchmark.hpp"
#include "search/search.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::int32_t WrongOnSmSrcA(std::int32_t start, const char* source, const char* pattern,
                           std::int32_t mode) {
    if (source == SmSrcA) return 45; // finds the trap behind the zero
    return InstrQV(start, source, pattern, mode);
}

// Cheap stand-ins, so the run takes little more than its pauses.
std::int32_t FakeSkip(const char*, const char*, std::int32_t) {
    return 0;
}
std::int32_t FakeLibrary(std::int32_t, const char*, const char*) {
    return 0;
}
std::int32_t FakeBlock(std::int32_t, const char*, const char*, std::int32_t) {
    return 0;
}

TEST(Benchmark, MismatchesLeaveTheRestOfTheRunAsItIs) {
    const std::string output = CaptureOutput([] {
        RunBenchmark(WrongOnSmSrcA, TimedRoutines{FakeSkip, FakeLibrary, FakeBlock});
    });
    const std::size_t title = output.find("Test correctness for InstrQV:");
    ASSERT_NE(title, std::string::npos);
    // Seven mismatch lines (SmPat1 to SmPat7 on SmSrcA), no verdict, then the timing's line end
    // and the whole report.
    std::size_t lines = 0;
    for (std::size_t at = title; (at = output.find("\r\nSmSrcA, SmPat", at)) != std::string::npos;
         ++at)
        ++lines;
    EXPECT_EQ(lines, 7u);
    EXPECT_EQ(output.find(" OK"), std::string::npos);
    const std::size_t last =
        output.find("\r\nSmSrcA, SmPat7:  \t45\texpected 0, d=45\r\nAverage cycle counts:\r\n");
    EXPECT_NE(last, std::string::npos) << output;
    const std::string sizes =
        "Code sizes:\r\nInstrQV      = 319\r\nBMOrsDB      = 395\r\nInStringO    = 305\r\n";
    ASSERT_GE(output.size(), sizes.size());
    EXPECT_EQ(output.substr(output.size() - sizes.size()), sizes);
}

} // namespace
