// The benchmark's floor finds a text's zero from every start in a 64-byte line and every zero
// position across three lines, whatever the bytes before the start and behind the zero hold.
#include "bench/floor.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

TEST(ZeroFloor, FindsTheZeroFromEveryStartAndEveryLengthAcrossThreeLines) {
    alignas(64) static char line[4 * 64];
    for (std::size_t start = 0; start < 64; ++start) {
        for (std::size_t length = 0; start + length < 3 * 64; ++length) {
            // Zeros before the start must not count; a zero right behind the first is allowed.
            for (std::size_t i = 0; i < sizeof line; ++i)
                line[i] = i < start ? '\0' : 'x';
            line[start + length] = '\0';
            line[start + length + 1] = '\0';
            EXPECT_EQ(ZeroFloor(line + start), length) << "start " << start;
        }
    }
}

TEST(ZeroFloor, AMebibyteTextAndAnEmptyOne) {
    std::vector<char> storage(64 + (1 << 20) + 64, 'z');
    char* text = storage.data() + (64 - reinterpret_cast<std::uintptr_t>(storage.data()) % 64);
    text[1 << 20] = '\0';
    EXPECT_EQ(ZeroFloor(text), std::size_t{1} << 20);
    EXPECT_EQ(ZeroFloor(text + 5), (std::size_t{1} << 20) - 5);
    text[0] = '\0';
    EXPECT_EQ(ZeroFloor(text), 0u);
}

} // namespace
