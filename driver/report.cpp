/*
 * Prints the closing report from the globals that the timing phase fills. Two averages arrive
 * finished, while InstrQV's average and percentage are worked out here from CycleSum and RunCount.
 * It must therefore run after RunTimingPhase and before another measurement changes those two;
 * RunCount is a divisor and must not be 0.
 */
#include "driver/report.hpp"

#include "console/console.hpp"
#include "driver/timing.hpp"

namespace {

// The machine-code sizes of the original routines, in bytes: fixed figures of the report.
constexpr std::int32_t InstrQVCodeSize = 319;
constexpr std::int32_t BMOrsDBCodeSize = 395;
constexpr std::int32_t InStringOCodeSize = 305;

// The pointer carries no size, so the caller has to pass a buffer of NumberBufferSize characters.
void PrintNumber(std::int32_t value, char* buffer) {
    FormatSigned(value, buffer);
    PrintText(buffer);
}

} // namespace

void PrintReport() {
    static constexpr auto Heading = Fixed("Average cycle counts:\r\n");
    static constexpr auto InstrQVName = Fixed("\t InstrQV (qv1988)\r\n");
    static constexpr auto BMOrsDBName = Fixed("\t BMOrsDB (Orsel)\r\n");
    // Ends InString's line and also opens the percentage line, so the percentage must be the next
    // thing printed.
    static constexpr auto InStringName = Fixed("\t InString (Pellum Lib)\r\nInstrQV : InString = ");
    static constexpr auto PercentEnd = Fixed(" %\r\n\nCode sizes:\r\n");
    static constexpr auto InstrQVSize = Fixed("InstrQV      = ");
    static constexpr auto BMOrsDBSize = Fixed("BMOrsDB      = ");
    static constexpr auto InStringOSize = Fixed("InStringO    = ");
    static constexpr auto SizeEnd1 = Fixed("\r\n");
    static constexpr auto SizeEnd2 = Fixed("\r\n");
    static constexpr auto SizeEnd3 = Fixed("\r\n");
    static char InstrQVAverageText[NumberBufferSize];
    static char BMOrsDBAverageText[NumberBufferSize];
    static char InStringAverageText[NumberBufferSize];
    static char PercentageText[NumberBufferSize];
    static char InstrQVSizeText[NumberBufferSize];
    static char BMOrsDBSizeText[NumberBufferSize];
    static char InStringOSizeText[NumberBufferSize];

    PrintText(Heading.text);
    // The InstrQV group's figures are still in CycleSum and RunCount.
    PrintNumber(GroupAverage(CycleSum, RunCount), InstrQVAverageText);
    PrintText(InstrQVName.text);
    PrintNumber(BMOrsDBAverage, BMOrsDBAverageText);
    PrintText(BMOrsDBName.text);
    PrintNumber(InStringAverage, InStringAverageText);
    PrintText(InStringName.text);
    // Works from the sum, not from the truncated average printed above: a sum of 17 over 9 runs
    // with an InString average of 1 gives 1700 / 9 = 188, where the printed average of 1 would
    // give 100.
    PrintNumber(static_cast<std::int32_t>(InstrQVPercentage(CycleSum, RunCount, InStringAverage)),
                PercentageText);
    PrintText(PercentEnd.text);
    // From here the label precedes its figure, so each line end is a text of its own.
    PrintText(InstrQVSize.text);
    PrintNumber(InstrQVCodeSize, InstrQVSizeText);
    PrintText(SizeEnd1.text);
    PrintText(BMOrsDBSize.text);
    PrintNumber(BMOrsDBCodeSize, BMOrsDBSizeText);
    PrintText(SizeEnd2.text);
    PrintText(InStringOSize.text);
    PrintNumber(InStringOCodeSize, InStringOSizeText);
    PrintText(SizeEnd3.text);
}
