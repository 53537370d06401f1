#include "console/console.hpp"
#include "platform/platform.hpp"

#include <cstring>
#include <initializer_list>

std::int32_t SseFeatureCount(std::uint32_t leaf1Ecx, std::uint32_t leaf1Edx) {
    // A count of set flags, not the highest extension: SSE, SSE2, SSE3, SSSE3.
    return static_cast<std::int32_t>(((leaf1Edx >> 25) & 1u) + ((leaf1Edx >> 26) & 1u) +
                                     (leaf1Ecx & 1u) + ((leaf1Ecx >> 9) & 1u));
}

std::int32_t BannerText(const char* brandField, std::uint32_t leaf1Ecx, std::uint32_t leaf1Edx,
                        std::int32_t printFlag, char* banner) {
    static constexpr auto CountOpen = Fixed(" (SSE");
    static constexpr auto CountClose = Fixed(")\r\n");
    static char CountText[NumberBufferSize];

    std::int32_t count = SseFeatureCount(leaf1Ecx, leaf1Edx);
    std::size_t length = 0;
    if (printFlag == 1) {
        // The brand text ends at the field's first zero, or after all 48 bytes; only the byte
        // 0x20 counts as a leading space.
        std::size_t from = 0;
        while (from < BrandFieldSize && brandField[from] == ' ')
            ++from;
        while (from < BrandFieldSize && brandField[from] != 0)
            banner[length++] = brandField[from++];
        if (count != 0) {
            FormatSigned(count, CountText);
            for (const char* piece :
                 {CountOpen.text, static_cast<const char*>(CountText), CountClose.text}) {
                std::size_t pieceLength = std::strlen(piece);
                std::memcpy(banner + length, piece, pieceLength);
                length += pieceLength;
            }
        }
    }
    // Zero the rest, so the banner carries the readable bytes TextLength may look at.
    std::memset(banner + length, 0, BannerTextSize - length);
    return count;
}

std::int32_t ShowProcessor(std::int32_t printFlag) {
    // The highest extended leaf is not asked first: whatever the three brand leaves return is
    // printed, as far as the brand-text rule allows.
    char brandField[BrandFieldSize];
    for (std::uint32_t k = 0; k < 3; ++k) {
        CpuidRegisters r = Cpuid(0x80000002u + k);
        std::memcpy(brandField + 16 * k + 0, &r.eax, 4);
        std::memcpy(brandField + 16 * k + 4, &r.ebx, 4);
        std::memcpy(brandField + 16 * k + 8, &r.ecx, 4);
        std::memcpy(brandField + 16 * k + 12, &r.edx, 4);
    }
    CpuidRegisters leaf1 = Cpuid(1);
    char banner[BannerTextSize];
    std::int32_t count = BannerText(brandField, leaf1.ecx, leaf1.edx, printFlag, banner);
    if (printFlag == 1) PrintText(banner);
    return count;
}
