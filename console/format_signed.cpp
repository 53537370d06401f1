#include "console/console.hpp"

void FormatSigned(std::int32_t value, char* buffer) {
    if (value == 0) {
        buffer[0] = '0';
        buffer[1] = 0;
        return;
    }
    char* digits = buffer;
    std::uint32_t rest = static_cast<std::uint32_t>(value);
    if (value < 0) {
        *digits++ = '-';
        // Two's-complement negation; -2147483648 stays the same pattern, 2147483648 unsigned.
        rest = 0u - rest;
    }
    char* end = digits;
    while (rest > 0) {
        // rest / 10 as the high half of rest * 0xCCCCCCCD, shifted right by 3: exact for every
        // 32-bit value.
        std::uint32_t quotient =
            static_cast<std::uint32_t>((std::uint64_t{rest} * 0xCCCCCCCDu) >> 35);
        *end++ = static_cast<char>('0' + (rest - quotient * 10));
        rest = quotient;
    }
    *end = 0;
    // The digits came least significant first: reverse them in place, the sign excluded.
    for (char* back = end - 1; digits < back; ++digits, --back) {
        char swap = *digits;
        *digits = *back;
        *back = swap;
    }
}
