/*
 * Holds the printed timing report to its exact bytes. Each test sets the four global figures that
 * PrintReport reads, then captures its output, so neither depends on values left by the other.
 */
#include "driver/report.hpp"
#include "driver/timing.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace {

// The InstrQV figure is a quotient, 5697 / 9 = 633, and the ratio drops its fraction: 633 * 100 /
// 3293 is 19.2, printed as 19. The blank line ends in a bare \n, unlike the rest.
TEST(Report, PrintsTheFiguresAndTheFixedSizesByteForByte) {
    CycleSum = 5697; // the InstrQV group's nine measurements
    RunCount = 9;
    BMOrsDBAverage = 3223;
    InStringAverage = 3293;
    EXPECT_EQ(CaptureOutput(PrintReport), "Average cycle counts:\r\n"
                                          "633\t InstrQV (qv1988)\r\n"
                                          "3223\t BMOrsDB (Orsel)\r\n"
                                          "3293\t InString (Pellum Lib)\r\n"
                                          "InstrQV : InString = 19 %\r\n"
                                          "\n"
                                          "Code sizes:\r\n"
                                          "InstrQV      = 319\r\n"
                                          "BMOrsDB      = 395\r\n"
                                          "InStringO    = 305\r\n");
}

// The sum is stored unsigned but must be divided as signed: -27 / 9 gives -3, where unsigned
// division would give 477218585.
TEST(Report, NegativeAndZeroFiguresPrintAsTheyAre) {
    CycleSum = static_cast<std::uint32_t>(-27);
    RunCount = 9;
    BMOrsDBAverage = -1;
    // A zero divisor for the ratio; the report must print 0 % instead of dividing.
    InStringAverage = 0;
    EXPECT_EQ(CaptureOutput(PrintReport), "Average cycle counts:\r\n"
                                          "-3\t InstrQV (qv1988)\r\n"
                                          "-1\t BMOrsDB (Orsel)\r\n"
                                          "0\t InString (Pellum Lib)\r\n"
                                          "InstrQV : InString = 0 %\r\n"
                                          "\n"
                                          "Code sizes:\r\n"
                                          "InstrQV      = 319\r\n"
                                          "BMOrsDB      = 395\r\n"
                                          "InStringO    = 305\r\n");
}

} // namespace
