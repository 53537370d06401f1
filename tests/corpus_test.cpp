/*
 * Checks the corpus block byte for byte against a second description of it, built here from
 * offsets and strings. Layout() is the shared table: one test paints its rows over a zeroed string
 * and compares that with the whole block, another follows the row pointers into the block. The
 * remaining tests pin properties the table only implies, such as text lengths, distances from a
 * 16-byte boundary and the bytes behind a text's zero. An edit to the corpus must therefore be
 * made in the table as well.
 */
#include "corpus/corpus.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Yields the bytes 1, 2, ... count, so no byte is zero while count stays below 256; the largest
// run used here is 15.
std::string Filler(int count) {
    std::string run;
    for (int i = 1; i <= count; ++i)
        run += static_cast<char>(i);
    return run;
}

// Placed three times, at 0x0142, 0x0183 and 0x01CF. It is 50 (0x32) bytes long, so the first
// copy's zero falls at 0x0174 and the next row starts at 0x0175.
const std::string SmSrcUxText = "123456789012a4X6789?12345b78901234X6789c1234567890";

std::string BigSrcAText() {
    return Repeat("1234567890", 61) + "1234X6789?12345678901234X678901234567890";
}

// The literal is split after \xAA because a hex escape takes every hex digit that follows it.
// Length: 9 + 19 * 30 + 1 + 70 = 650, with 0xAA at index 9 and then every 30 bytes up to 579.
std::string BigSrcUText() {
    return "123456789" +
           Repeat("\xAA"
                  "12345678901234567890123456789",
                  19) +
           "\xAA" + "1234567890123456789012345678901234X6789?12345678901234X678901234567890";
}

std::string MainstrText() {
    return Repeat("The time has come the walrus said to speak of many things, of birds + bugs + "
                  "ceiling wax, of cabbages and kings. And if the sea is boiling hot and whether "
                  "pigs have wongs ",
                  14) +
           "... of bugs and ceiling waX, of cabbages. And if the sea is boiling hot and whether "
           "pigs have wings and fly like elephants in the sky...";
}

// Every non-zero run of the block: where it starts, its bytes, and the item pointer (if named).
struct Row {
    std::int32_t offset;
    std::string bytes;
    // Null leaves the row out of the pointer test only; its bytes are still compared with the
    // block.
    const char* item;
};

// A filler run ends exactly where the next text begins, with no zero between: 0x01C0 + 15 =
// 0x01CF. Read as a C string it would run on into that text.
std::vector<Row> Layout() {
    return {
        {0x0000, "X", SmPat1},
        {0x0002, "X6", SmPat2},
        {0x0005, "X67", SmPat3},
        {0x0009, "X678", SmPat4},
        {0x000E, "X6789", SmPat5},
        {0x0014, "X67890", SmPat6},
        {0x001B, "X678901", SmPat7},
        {0x0023, "X6789012", nullptr},
        {0x002C, "X67890123", nullptr},
        {0x0036, Filler(8), nullptr},
        {0x003E, "Short test with match string at end: Here it is", SzTest1},
        {0x006E, "Here it is", SzMatch1},
        {0x0079, "Duplicate inc", FindInWinInc},
        {0x0090, "12345678901234x6789?12345678901234x678901234", SmSrcA},
        {0x00BD, "X67890", nullptr},
        {0x00D0, Filler(7), nullptr},
        {0x00D7, "123456789012a4X6789", SmSrcUE},
        {0x00F0, Filler(1), nullptr},
        {0x00F1, "123456789012a4X67890?2345b78901234X67890c234567890X67890x2X6789012345", SmSrcU},
        {0x0137, "X67890", nullptr},
        {0x0140, Filler(2), nullptr},
        {0x0142, SmSrcUxText, SmSrcU2},
        {0x0175, "X67890", nullptr},
        {0x0180, Filler(3), nullptr},
        {0x0183, SmSrcUxText, SmSrcU3},
        {0x01B6, "X67890", nullptr},
        {0x01C0, Filler(15), nullptr},
        {0x01CF, SmSrcUxText, SmSrcU15},
        {0x0202, "X67890", nullptr},
        {0x0210, BigSrcAText(), BigSrcA},
        {0x04A0, Filler(7), nullptr},
        {0x04A7, BigSrcUText(), BigSrcU},
        {0x0740, Filler(7), nullptr},
        {0x0747, MainstrText(), Mainstr},
        {0x112A, "skyxxxxxxxxxxxwings", nullptr},
        {0x113E, "Wings", nullptr},
        {0x1144, "Wings and fly like elephants in the sky", nullptr},
        {0x116C, "X, of cabbag", TestSubE},
        {0x1179, "wings", TestSubD},
        {0x117F, "e wings", TestSubX},
        {0x1187, "X, of ca", TestSubEx},
        {0x1190, "wings an", TestSubDx},
        {0x1199, "e wings ", TestSubXx},
        {0x11A2, "elephants", nullptr},
        {0x11AC, "ave wings and fly like elephants in the sky", nullptr},
        {0x11D8, "ave wi", nullptr},
    };
}

TEST(TestCorpus, IsOneAlignedBlockOf4576Bytes) {
    EXPECT_EQ(sizeof(TestCorpus), 4576u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&TestCorpus) % 4096, 0u);
}

TEST(TestCorpus, HoldsEveryRowAndZerosElsewhere) {
    std::string expected(4576, '\0');
    // Replacing equally many bytes keeps the string at 4576; a row reaching past the end would
    // lengthen it and fail the size check below.
    for (const Row& row : Layout())
        expected.replace(row.offset, row.bytes.size(), row.bytes);
    const std::string actual(TestCorpus.bytes, sizeof(TestCorpus));
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(static_cast<int>(static_cast<unsigned char>(actual[i])),
                  static_cast<int>(static_cast<unsigned char>(expected[i])))
            << "first difference at offset 0x" << std::hex << i;
}

TEST(TestCorpus, EveryNamedItemPointsAtItsText) {
    for (const Row& row : Layout()) {
        if (row.item == nullptr) continue;
        EXPECT_EQ(row.item - TestCorpus.bytes, row.offset) << row.bytes.substr(0, 20);
        // Building the string from the bare pointer stops at the first zero, so this also proves
        // that the text is terminated right after its last byte.
        EXPECT_EQ(std::string(row.item), row.bytes) << "at 0x" << std::hex << row.offset;
    }
}

TEST(TestCorpus, LongTextsHaveTheirLengths) {
    EXPECT_EQ(std::strlen(BigSrcA), 650u);
    EXPECT_EQ(std::strlen(BigSrcU), 650u);
    EXPECT_EQ(std::strlen(Mainstr), 2530u);
    int high = 0;
    // The cast matters where char is signed: 0xAA would then compare as -86 and never match.
    for (const char* p = BigSrcU; *p; ++p)
        high += static_cast<unsigned char>(*p) == 0xAA;
    EXPECT_EQ(high, 20);
}

TEST(TestCorpus, SourcesSitAtTheirDistanceFromA16ByteBoundary) {
    const struct {
        const char* source;
        std::uintptr_t past;
    } cases[] = {{SmSrcA, 0},    {SmSrcU, 1},  {SmSrcU2, 2}, {SmSrcU3, 3}, {SmSrcUE, 7},
                 {SmSrcU15, 15}, {BigSrcA, 0}, {BigSrcU, 7}, {Mainstr, 7}};
    // With the block on a 4096-byte boundary, the remainder is the last hex digit of the offset:
    // SmSrcU15 at 0x01CF gives 15.
    for (const auto& c : cases)
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c.source) % 16, c.past) << c.source;
}

TEST(TestCorpus, TrapsFollowTheirTextsZeroAtOnce) {
    // SmSrcA holds only lower-case x, so a search in it that reports "X67" must have run past the
    // zero into these bytes.
    for (const char* source : {SmSrcA, SmSrcU, SmSrcU2, SmSrcU3, SmSrcU15}) {
        const char* zero = source + std::strlen(source);
        EXPECT_STREQ(zero + 1, "X67890") << source;
    }
}

TEST(Fbuffer, IsAnEmptyAlignedTextOutsideTheBlock) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fbuffer) % 16, 0u);
    EXPECT_GE(sizeof(fbuffer), 16u);
    for (char byte : fbuffer)
        EXPECT_EQ(byte, 0);
    const char* begin = TestCorpus.bytes;
    const char* end = begin + sizeof(TestCorpus);
    EXPECT_TRUE(fbuffer + sizeof(fbuffer) <= begin || fbuffer >= end);
}

} // namespace
