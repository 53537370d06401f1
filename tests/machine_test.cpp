#include "console/machine.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Leaf 1 ECX and EDX, leaf 7 EBX.
constexpr std::uint32_t Sse2 = 1u << 26;                    // EDX
constexpr std::uint32_t Sse42 = 1u << 20, Avx = 1u << 28;   // ECX
constexpr std::uint32_t Osxsave = 1u << 27;                 // ECX
constexpr std::uint32_t Avx2 = 1u << 5, Avx512f = 1u << 16; // leaf 7 EBX
constexpr std::uint32_t Avx512bw = 1u << 30, Avx512vl = 1u << 31;
constexpr std::uint32_t AllAvx512 = Avx512f | Avx512bw | Avx512vl;
// XCR0: x87, SSE and AVX state; then the opmask and both halves of the upper ZMM state.
constexpr std::uint64_t AvxState = 0x7, Avx512State = 0xE7;

TEST(ProcessorSignature, FamilyAndModelTakeTheirExtensionsWhereTheManualsSay) {
    const struct {
        std::uint32_t eax;
        std::uint32_t family, model;
        const char* what;
    } cases[] = {
        {0x00B00F20, 26, 2, "AMD Zen 5 EPYC: base family 15 plus extended 11, model 2"},
        {0x00830F10, 23, 0x31, "AMD Zen 2: extended model 3 above model 1"},
        {0x00020F32, 15, 0x23, "AMD K8: family 15 takes the extended model"},
        {0x00000F29, 15, 2, "Pentium 4: extended family 0"},
        {0x00050654, 6, 0x55, "Intel Skylake-SP: family 6 takes the extended model"},
        {0x0FF50655, 6, 0x55, "family 6 leaves the extended family out"},
        {0x00010543, 5, 4, "family 5 leaves the extended model out"},
        {0x000006F0, 6, 0xF, "stepping bits are no part of either"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProcessorFamily(c.eax), c.family) << c.what;
        EXPECT_EQ(ProcessorModel(c.eax), c.model) << c.what;
    }
}

TEST(VectorExtensionsOf, EachNeedsItsBitAndTheSystemsStateForIt) {
    const struct {
        ProcessorWords words;
        const char* present;
        const char* text;
        const char* widest;
    } cases[] = {
        {{1, 0, 0, 0, 0, 0}, "none", "none", "none"},
        {{1, 0, 0, Sse2, 0, 0}, "sse2", "sse2", "sse2"},
        {{7, 0, Sse42, Sse2, 0, 0}, "sse2 sse4.2", "sse2 sse4.2", "sse4.2"},
        // AVX without the system's AVX state cannot run: it is named as off.
        {{7, 0, Sse42 | Avx | Osxsave, Sse2, Avx2, 0x3},
         "sse2 sse4.2 avx avx2",
         "sse2 sse4.2 (off in the system: avx avx2)",
         "sse4.2"},
        {{7, 0, Sse42 | Avx | Osxsave, Sse2, Avx2, AvxState},
         "sse2 sse4.2 avx avx2",
         "sse2 sse4.2 avx avx2",
         "avx2"},
        // AVX-512 where the system saves the AVX state but not the ZMM state.
        {{7, 0, Sse42 | Avx | Osxsave, Sse2, Avx2 | AllAvx512, AvxState},
         "sse2 sse4.2 avx avx2 avx512f avx512bw avx512vl",
         "sse2 sse4.2 avx avx2 (off in the system: avx512f avx512bw avx512vl)",
         "avx2"},
        {{0xD, 0, Sse42 | Avx | Osxsave, Sse2, Avx2 | AllAvx512, Avx512State},
         "sse2 sse4.2 avx avx2 avx512f avx512bw avx512vl",
         "sse2 sse4.2 avx avx2 avx512f avx512bw avx512vl",
         "avx512"},
        // AVX-512F alone (Knights Landing has no BW or VL) is not the avx512 width.
        {{0xD, 0, Sse42 | Avx | Osxsave, Sse2, Avx2 | Avx512f, Avx512State},
         "sse2 sse4.2 avx avx2 avx512f",
         "sse2 sse4.2 avx avx2 avx512f",
         "avx2"},
        // A processor whose highest leaf is below 7 has no leaf 7: what it returns is not read.
        {{6, 0, Sse42, Sse2, Avx2 | AllAvx512, Avx512State},
         "sse2 sse4.2",
         "sse2 sse4.2",
         "sse4.2"},
    };
    for (const auto& c : cases) {
        const VectorExtensions present = ProcessorExtensions(c.words);
        const VectorExtensions enabled = EnabledExtensions(c.words);
        EXPECT_EQ(ExtensionNames(present), c.present) << c.text;
        EXPECT_EQ(ExtensionsText(present, enabled), c.text);
        EXPECT_EQ(WidestExtension(enabled), c.widest) << c.text;
    }
}

TEST(UtcDate, IsTheCalendarTimeInUtcWithAZ) {
    EXPECT_EQ(UtcDateText(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(UtcDateText(1798188046), "2026-12-25T08:40:46Z");
    EXPECT_EQ(UtcDateText(951825600), "2000-02-29T12:00:00Z");
}

TEST(MachineFieldsOf, NameEveryFactInTheirOrder) {
    const MachineFacts facts{
        1798188046,
        "AMD EPYC",
        {0xD, 0x00B00F20, Sse42 | Avx | Osxsave, Sse2, Avx2 | AllAvx512, AvxState},
        {"GNU 12.2.0", "Release", "-m32 -O3 -DNDEBUG -msse2", "abc123 + uncommitted changes"},
        "glibc 2.36"};
    const std::vector<MachineField> expected = {
        {"date_utc", "2026-12-25T08:40:46Z"},
        {"processor", "AMD EPYC"},
        {"processor_family", "26"},
        {"processor_model", "2"},
        {"vector_extensions",
         "sse2 sse4.2 avx avx2 (off in the system: avx512f avx512bw avx512vl)"},
        {"compiler", "GNU 12.2.0"},
        {"build_type", "Release"},
        {"flags", "-m32 -O3 -DNDEBUG -msse2"},
        {"revision", "abc123 + uncommitted changes"},
        {"c_library", "glibc 2.36"},
    };
    EXPECT_EQ(MachineFields(facts), expected);
}

// This machine's reading agrees with itself: what the system enables the processor has, and a
// build of this project runs SSE2 code.
TEST(MachineFactsNow, EnabledExtensionsAreAmongThoseThatArePresent) {
    const MachineFacts facts = ReadMachineFacts();
    const VectorExtensions present = ProcessorExtensions(facts.words);
    const VectorExtensions enabled = EnabledExtensions(facts.words);
    EXPECT_TRUE(enabled.sse2);
    EXPECT_EQ(ExtensionsText(present, enabled).find("none"), std::string::npos);
    for (bool VectorExtensions::*flag :
         {&VectorExtensions::sse2, &VectorExtensions::sse42, &VectorExtensions::avx,
          &VectorExtensions::avx2, &VectorExtensions::avx512f, &VectorExtensions::avx512bw,
          &VectorExtensions::avx512vl})
        EXPECT_TRUE(!(enabled.*flag) || present.*flag);
    EXPECT_FALSE(facts.build.revision.empty());
    EXPECT_FALSE(facts.cLibrary.empty());
}

} // namespace
