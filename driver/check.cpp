/*
 * Checks a search routine by running it beside InstrRef on each row of a fixed table, so no
 * expected positions are stored. RunCorrectnessCheck clears ErrorCount, hands the rows to
 * CheckStep one after another and reads the count at the end to choose the verdict. CheckStep
 * leaves the reference result in the global Expected and formats numbers into static buffers, so
 * two checks must not run at the same time.
 */
#include "driver/check.hpp"

#include "console/console.hpp"
#include "corpus/corpus.hpp"
#include "search/search.hpp"

// Overwritten by every CheckStep; after a full run it holds the reference result of the last row.
std::int32_t Expected = 0;
std::uint32_t ErrorCount = 0;

// Four pairs repeat (1 and 41, 9 and 17, 10 and 18, 11 and 31); they stay separate rows.
const CheckCase CheckCases[CheckCaseCount] = {
    {SmSrcU, SmPat7, "SmSrcU, SmPat7"},         {fbuffer, FindInWinInc, "fbuffer, FindInWinInc"},
    {SmSrcA, SmPat1, "SmSrcA, SmPat1"},         {Mainstr, TestSubEx, "Mainstr, TestSubEx"},
    {Mainstr, TestSubDx, "Mainstr, TestSubDx"}, {Mainstr, TestSubXx, "Mainstr, TestSubXx"},
    {SzTest1, SzMatch1, "SzTest1, SzMatch1"},   {SmSrcUE, SmPat2, "SmSrcUE, SmPat2"},
    {BigSrcA, SmPat2, "BigSrcA, SmPat2"},       {BigSrcU, SmPat2, "BigSrcU, SmPat2"},
    {SmSrcU, SmPat2, "SmSrcU, SmPat2"},         {SmSrcU2, SmPat5, "SmSrcU2, SmPat5"},
    {SmSrcU3, SmPat5, "SmSrcU3, SmPat5"},       {SmSrcU15, SmPat5, "SmSrcU15, SmPat5"},
    {BigSrcA, SmPat1, "BigSrcA, SmPat1"},       {BigSrcU, SmPat1, "BigSrcU, SmPat1"},
    {BigSrcA, SmPat2, "BigSrcA, SmPat2"},       {BigSrcU, SmPat2, "BigSrcU, SmPat2"},
    {BigSrcA, SmPat3, "BigSrcA, SmPat3"},       {BigSrcU, SmPat3, "BigSrcU, SmPat3"},
    {BigSrcA, SmPat4, "BigSrcA, SmPat4"},       {BigSrcU, SmPat4, "BigSrcU, SmPat4"},
    {BigSrcA, SmPat5, "BigSrcA, SmPat5"},       {BigSrcU, SmPat5, "BigSrcU, SmPat5"},
    {BigSrcA, SmPat6, "BigSrcA, SmPat6"},       {BigSrcU, SmPat6, "BigSrcU, SmPat6"},
    {BigSrcA, SmPat7, "BigSrcA, SmPat7"},       {BigSrcU, SmPat7, "BigSrcU, SmPat7"},
    {SmSrcU, SmPat1, "SmSrcU, SmPat1"},         {SmSrcA, SmPat2, "SmSrcA, SmPat2"},
    {SmSrcU, SmPat2, "SmSrcU, SmPat2"},         {SmSrcA, SmPat3, "SmSrcA, SmPat3"},
    {SmSrcU, SmPat3, "SmSrcU, SmPat3"},         {SmSrcA, SmPat4, "SmSrcA, SmPat4"},
    {SmSrcU, SmPat4, "SmSrcU, SmPat4"},         {SmSrcA, SmPat5, "SmSrcA, SmPat5"},
    {SmSrcU, SmPat5, "SmSrcU, SmPat5"},         {SmSrcA, SmPat6, "SmSrcA, SmPat6"},
    {SmSrcU, SmPat6, "SmSrcU, SmPat6"},         {SmSrcA, SmPat7, "SmSrcA, SmPat7"},
    {SmSrcU, SmPat7, "SmSrcU, SmPat7"},         {Mainstr, TestSubE, "Mainstr, TestSubE"},
    {Mainstr, TestSubD, "Mainstr, TestSubD"},   {Mainstr, TestSubX, "Mainstr, TestSubX"},
};

void CheckStep(const CheckCase& testCase, SearchRoutine routineUnderTest) {
    static constexpr auto TooShortText = Fixed("\r\n-   \tpattern too short for BMOrsDB");
    // The line break comes first because the title and earlier mismatch lines end without one.
    static constexpr auto LineStart = Fixed("\r\n");
    static constexpr auto AfterLabel = Fixed(":  \t");
    static constexpr auto BeforeExpected = Fixed("\texpected ");
    static constexpr auto BeforeDifference = Fixed(", d=");
    static char ResultText[NumberBufferSize];
    static char ExpectedText[NumberBufferSize];
    static char DifferenceText[NumberBufferSize];

    Expected = InstrRef(1, testCase.source, testCase.pattern, 0);
    const std::int32_t result = routineUnderTest(1, testCase.source, testCase.pattern, 0);
    // Agreement is tested before the too-short marker, so a result equal to Expected stays silent
    // whatever its value.
    if (result == Expected) return;
    // This branch returns before the increment below, so a too-short pattern leaves ErrorCount as
    // it was and " OK" can still follow.
    if (result == PatternTooShort) {
        PrintText(TooShortText.text);
        return;
    }
    PrintText(LineStart.text);
    PrintText(testCase.label);
    PrintText(AfterLabel.text);
    FormatSigned(result, ResultText);
    PrintText(ResultText);
    PrintText(BeforeExpected.text);
    FormatSigned(Expected, ExpectedText);
    PrintText(ExpectedText);
    // The sign is result minus reference: a result of 0 where 5 was expected gives a difference of
    // -5.
    PrintText(BeforeDifference.text);
    // The difference wraps around in 32 bits, as the machine subtraction does.
    FormatSigned(static_cast<std::int32_t>(static_cast<std::uint32_t>(result) -
                                           static_cast<std::uint32_t>(Expected)),
                 DifferenceText);
    PrintText(DifferenceText);
    ++ErrorCount;
}

void RunCorrectnessCheck(SearchRoutine routineUnderTest) {
    static constexpr auto Title = Fixed("Test correctness for InstrQV:");
    static constexpr auto Verdict = Fixed(" OK");

    // Must come before case 1, whose mismatch counts too; without it a second run would inherit
    // the errors of the first and withhold its verdict.
    ErrorCount = 0;
    CheckStep(CheckCases[0], routineUnderTest); // so a mismatch of case 1 stands above the title
    PrintText(Title.text);
    // Starts at 1 because row 0 has already run above the title.
    for (std::size_t i = 1; i < CheckCaseCount; ++i)
        CheckStep(CheckCases[i], routineUnderTest);
    // Continues the title's line when nothing was printed in between. After a mismatch no verdict
    // appears; the mismatch lines stand in its place.
    if (ErrorCount == 0) PrintText(Verdict.text);
}
