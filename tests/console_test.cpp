#include "console/console.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FormatSigned, WritesTheUsualDecimalText) {
    const struct {
        std::int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {-1, "-1"},
        {10, "10"},
        {100, "100"},
        {1234, "1234"},   // even digit count: pairs swap
        {12345, "12345"}, // odd: the middle digit stays
        {-59, "-59"},
        {4294967, "4294967"},
        {2147483647, "2147483647"},
        {-2147483647, "-2147483647"},
        {-2147483647 - 1, "-2147483648"}, // its negation is itself
    };
    for (const auto& c : cases) {
        char buffer[NumberBufferSize];
        std::memset(buffer, 'Z', sizeof buffer);
        FormatSigned(c.value, buffer);
        EXPECT_STREQ(buffer, c.text) << c.value;
        // Nothing is written behind the terminating zero.
        const std::size_t used = std::strlen(c.text) + 1;
        for (std::size_t i = used; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], 'Z') << c.value << " touched byte " << i;
    }
}

TEST(FormatSigned, QuotientByTenHoldsForEveryDigitBoundary) {
    // The multiply-by-0xCCCCCCCD quotient at the values where a digit rolls over.
    for (std::uint32_t v : {9u, 10u, 99u, 100u, 999999999u, 1000000000u, 2147483647u}) {
        char buffer[NumberBufferSize];
        FormatSigned(static_cast<std::int32_t>(v), buffer);
        EXPECT_EQ(std::string(buffer), std::to_string(v));
        FormatSigned(-static_cast<std::int32_t>(v), buffer);
        std::string negative = "-";
        negative += std::to_string(v);
        EXPECT_EQ(std::string(buffer), negative);
    }
}

// Texts with lengths 0 to 8 and 15 to 17, starting 0 to 3 bytes past a 4-byte boundary.
TEST(TextLength, CountsEveryLengthAtEveryWordOffset) {
    for (std::size_t length : {0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 17, 31, 32, 33}) {
        for (std::size_t offset = 0; offset < 4; ++offset) {
            alignas(16) char buffer[64] = {};
            std::memset(buffer + offset, 'a', length);
            EXPECT_EQ(TextLength(buffer + offset), static_cast<std::int32_t>(length))
                << "length " << length << " offset " << offset;
            EXPECT_EQ(ByteLength(buffer + offset), static_cast<std::int32_t>(length))
                << "length " << length << " offset " << offset;
        }
    }
}

TEST(TextLength, FalseFlagsAboveTheZeroAreIgnored) {
    // A 0x01 right behind the zero is flagged through the borrow; the zero still wins. Bytes
    // with the top bit set are ordinary bytes.
    const struct {
        const char bytes[12];
        std::int32_t length;
    } cases[] = {
        {"ab\0\x01", 2},
        {"\0\x01\x01\x01", 0},
        {"abc\0\x01", 3},
        {"a\0\x01\x01", 1},
        {"\x80\x80\xFF\xFF\x80", 5},
        {"\xFF\x01\x80\x7F\xFE\x81", 6},
        {"\x01\x01\x01\x01\x01", 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextLength(c.bytes), c.length) << c.length;
        EXPECT_EQ(ByteLength(c.bytes), c.length) << c.length;
    }
}

TEST(PrintText, WritesTheTextWithoutItsZero) {
    static constexpr auto text = Fixed("line\r\n\tend");
    std::int32_t written = 0;
    EXPECT_EQ(CaptureOutput([&] { written = PrintText(text.text); }), "line\r\n\tend");
    EXPECT_EQ(written, 10);
}

TEST(PrintText, EmptyTextWritesNothing) {
    static constexpr auto text = Fixed("");
    std::int32_t written = -1;
    EXPECT_EQ(CaptureOutput([&] { written = PrintText(text.text); }), "");
    EXPECT_EQ(written, 0);
}

} // namespace
