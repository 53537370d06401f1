/*
 * Checks the text and count that BannerText makes from a 48-byte brand field and two words of
 * feature flags, and that ShowProcessor prints the same kind of banner for the machine at hand.
 * The BannerText tests share one path: BrandField lays out the raw bytes, then Banner calls
 * BannerText on them and returns the text up to its zero. Their fields and flags are made up,
 * while the ShowProcessor test takes its expected text and count from ThisMachinesBanner.
 */
#include "console/console.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr std::uint32_t Sse = 1u << 25, Sse2 = 1u << 26; // leaf 1 EDX
constexpr std::uint32_t Sse3 = 1u << 0, Ssse3 = 1u << 9; // leaf 1 ECX

// A 48-byte brand field from `text`, padded with zeros (or with `fill`).
struct BrandField {
    char bytes[BrandFieldSize];
    // Text beyond 48 bytes is cut off, and a text of 48 or more leaves no zero in the field.
    explicit BrandField(const std::string& text, char fill = 0) {
        std::memset(bytes, fill, sizeof bytes);
        std::memcpy(bytes, text.data(), std::min(text.size(), sizeof bytes));
    }
};

std::string Banner(const BrandField& field, std::uint32_t ecx, std::uint32_t edx, std::int32_t flag,
                   std::int32_t* count = nullptr) {
    char banner[BannerTextSize];
    // Starting from all 'Z', a banner without its closing zero shows as stray letters, and an
    // empty result proves that a zero was written at the front.
    std::memset(banner, 'Z', sizeof banner);
    std::int32_t c = BannerText(field.bytes, ecx, edx, flag, banner);
    if (count) *count = c;
    return banner;
}

TEST(BannerText, BrandThenCountOfSetFlags) {
    const BrandField field("  Intel(R) Core(TM)2 CPU  ");
    // The two leading spaces go and the two trailing ones stay; with the suffix's own space, three
    // stand before "(SSE4)".
    const struct {
        std::uint32_t ecx, edx;
        const char* banner;
        std::int32_t count;
    } cases[] = {
        {Sse3 | Ssse3, Sse | Sse2, "Intel(R) Core(TM)2 CPU   (SSE4)\r\n", 4},
        {0, Sse | Sse2, "Intel(R) Core(TM)2 CPU   (SSE2)\r\n", 2},
        {Ssse3, 0, "Intel(R) Core(TM)2 CPU   (SSE1)\r\n", 1}, // a count, not the highest level
        {~(Sse3 | Ssse3), ~(Sse | Sse2), "Intel(R) Core(TM)2 CPU  ", 0}, // other bits don't count
    };
    for (const auto& c : cases) {
        std::int32_t count = -1;
        EXPECT_EQ(Banner(field, c.ecx, c.edx, 1, &count), c.banner);
        EXPECT_EQ(count, c.count);
    }
}

TEST(BannerText, NoFlagsMeansNoLineBreak) {
    // The driver's next output continues on the same line.
    EXPECT_EQ(Banner(BrandField("Geode"), 0, 0, 1), "Geode");
}

TEST(BannerText, OnlyPrintFlagOnePrints) {
    const BrandField field("Pentium 4");
    for (std::int32_t flag : {0, 2, -1}) {
        std::int32_t count = -1;
        EXPECT_EQ(Banner(field, Sse3, Sse | Sse2, flag, &count), "") << flag;
        EXPECT_EQ(count, 3) << "the count is returned whatever the flag";
    }
}

TEST(BannerText, FieldWithoutZeroGivesAll48Bytes) {
    const std::string full(48, 'k');
    EXPECT_EQ(Banner(BrandField(full), 0, 0, 1), full);
    // Four spaces and 44 letters fill the field, so after the skip the end must still be found by
    // the field's size.
    const std::string spaced = "    " + std::string(44, 'q');
    EXPECT_EQ(Banner(BrandField(spaced), 0, Sse, 1), std::string(44, 'q') + " (SSE1)\r\n");
}

TEST(BannerText, FieldOfSpacesPrintsNoBrand) {
    EXPECT_EQ(Banner(BrandField("", ' '), 0, Sse | Sse2, 1), " (SSE2)\r\n");
    EXPECT_EQ(Banner(BrandField("", ' '), 0, 0, 1), "");
}

TEST(BannerText, OnlyTheSpaceByteIsSkipped) {
    EXPECT_EQ(Banner(BrandField("\tCPU"), 0, 0, 1), "\tCPU");
}

TEST(ShowProcessor, PrintsThisMachinesBanner) {
    const MachineBanner expected = ThisMachinesBanner();
    std::int32_t returned = -1;
    EXPECT_EQ(CaptureOutput([&] { returned = ShowProcessor(1); }), expected.text);
    EXPECT_EQ(returned, expected.count);
    // With 0 nothing is printed, but the count still comes back.
    EXPECT_EQ(CaptureOutput([&] { returned = ShowProcessor(0); }), "");
    EXPECT_EQ(returned, expected.count);
}

} // namespace
