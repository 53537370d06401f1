// Console output, number text, text lengths, the key wait and the processor banner.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes one zero-terminated text to standard output in a single write request and returns the
// count of bytes the write reported. Measures the text with TextLength, so the text must be
// followed by 3 readable bytes behind its zero.
std::int32_t PrintText(const char* text);

// Writes the signed decimal text of `value` and one terminating zero into `buffer`, and nothing
// behind that zero. 12 bytes hold every value ("-2147483648" and its zero).
void FormatSigned(std::int32_t value, char* buffer);

// The size of each print site's own number buffer: room for the longest number and for the
// 32-bit word that TextLength reads at its end.
constexpr std::size_t NumberBufferSize = 20;

// The count of bytes before the first zero, measured one 32-bit word at a time.
// Reads up to 3 bytes past the zero (when the zero is the first byte of its word).
std::int32_t TextLength(const char* text);

// The count of bytes before the first zero, measured one byte at a time.
// Reads nothing past the zero.
std::int32_t ByteLength(const char* text);

// The key that ended WaitForKey: its code, and 1 when it came as two codes.
struct KeyResult {
    std::int32_t code;
    std::int32_t extended;
};

// Discards pending console input, then waits for one key press. No prompt is printed.
KeyResult WaitForKey();

// A fixed text stored with three zero bytes behind its terminator, so that TextLength may read
// its last word. Every fixed text the program prints is one of these.
template <std::size_t N> struct FixedText { char text[N + 3]; };

template <std::size_t N> consteval FixedText<N> Fixed(const char (&text)[N]) {
    FixedText<N> result{};
    for (std::size_t i = 0; i < N; ++i)
        result.text[i] = text[i];
    return result;
}

// The 48-byte processor brand field as CPUID leaves 0x80000002..0x80000004 deliver it.
constexpr std::size_t BrandFieldSize = 48;

// Room for the longest banner: 48 brand bytes, " (SSE4)\r\n", the zero and TextLength's reach.
constexpr std::size_t BannerTextSize = 64;

// The number of the SSE, SSE2, SSE3 and SSSE3 flags set in CPUID leaf 1's ECX and EDX.
std::int32_t SseFeatureCount(std::uint32_t leaf1Ecx, std::uint32_t leaf1Edx);

// Makes the banner that ShowProcessor prints: when `printFlag` is 1, the brand text (the field
// up to its first zero, or all 48 bytes) without its leading spaces, then " (SSE", the feature
// count and ")\r\n" when the count is not 0; otherwise the empty text. Writes the zero-terminated
// banner into `banner` (BannerTextSize bytes) and returns the feature count, whatever the flag.
std::int32_t BannerText(const char* brandField, std::uint32_t leaf1Ecx, std::uint32_t leaf1Edx,
                        std::int32_t printFlag, char* banner);

// Reads the brand string and the feature flags with CPUID, prints the banner when `printFlag`
// is 1, and returns the feature count.
std::int32_t ShowProcessor(std::int32_t printFlag);
