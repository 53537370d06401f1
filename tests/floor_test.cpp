// The benchmark's floor finds a text's zero from every start in a 64-byte line and every zero
// position across three lines, whatever the bytes before the start and behind the zero hold; its
// bounded form stops at the bytes it is given.
#include "bench/floor.hpp"
#include "guard/bounded_arena.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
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

// The floor over a call's bytes stops at the last of them or at the zero, whichever comes first.
TEST(ZeroFloorUpTo, StopsAtTheLastByteOrTheZeroFromEveryStart) {
    alignas(64) static char line[4 * 64];
    for (std::size_t start = 0; start < 64; ++start) {
        for (std::size_t zero = 0; start + zero < 3 * 64; zero += 5) {
            for (std::size_t i = 0; i < sizeof line; ++i)
                line[i] = i < start ? '\0' : 'x';
            line[start + zero] = '\0';
            for (std::size_t bytes = 1; start + bytes < sizeof line; ++bytes)
                EXPECT_EQ(ZeroFloorUpTo(line + start, bytes), bytes < zero ? bytes : zero)
                    << "start " << start << ", zero at " << zero << ", bytes " << bytes;
        }
    }
}

// Bytes with no zero that end at a no-access page on a 64-byte boundary: the floor over all of
// them, or fewer, reads nothing past their last 64-byte group.
TEST(ZeroFloorUpTo, ReadsNothingPastTheGroupOfItsLastByte) {
    BoundedArena arena(4096);
    const char* text = arena.Place(std::string(256, 'x'), 0);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(text) % 64, 0u);
    for (std::size_t bytes = 1; bytes <= 256; ++bytes)
        EXPECT_EQ(ZeroFloorUpTo(text, bytes), bytes);
    for (std::size_t start = 1; start < 64; ++start)
        EXPECT_EQ(ZeroFloorUpTo(text + start, 256 - start), 256 - start);
}

} // namespace
