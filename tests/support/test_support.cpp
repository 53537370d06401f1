/*
 * Holds the process-level plumbing behind the tests: sending standard output to a file, memory
 * with a no-access page at its end, an aligned text with zeroed slack, the random seed and the
 * processor banner. The two buffer types serve opposite needs. GuardedRegion makes a read past the
 * contract fault, while PlacedText surrounds its text with bytes that may be read. GuardedRegion
 * owns its mapping from constructor to destructor, and each PlaceAtEnd overwrites the one before.
 */
#include "tests/support/test_support.hpp"

#include "platform/platform.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <sys/mman.h>
#include <unistd.h>

std::string CaptureOutput(const std::function<void()>& action) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) throw std::runtime_error("no temporary file");
    const int saved = dup(STDOUT_FILENO);
    dup2(fileno(file), STDOUT_FILENO);
    action();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string text;
    // The duplicated descriptor shares its offset with `file`, so the writes left it at the end.
    std::rewind(file);
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, got);
    std::fclose(file);
    return text;
}

GuardedRegion::GuardedRegion() {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    size_ = 4 * page;
    void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("mmap failed");
    base_ = static_cast<char*>(memory);
    end_ = base_ + size_ - page;
    mprotect(end_, page, PROT_NONE);
}

GuardedRegion::~GuardedRegion() {
    munmap(base_, size_);
}

char* GuardedRegion::PlaceAtEnd(std::string_view bytes, std::size_t readableAfterZero) {
    std::memset(base_, 0, static_cast<std::size_t>(end_ - base_));
    // With 5 bytes and readableAfterZero 3, the start is end_ - 9 and the zero is at end_ - 4. The
    // whole run must fit in the three pages before end_.
    char* start = end_ - readableAfterZero - 1 - bytes.size();
    bytes.copy(start, bytes.size());
    return start;
}

PlacedText::PlacedText(std::string_view bytes, std::size_t offset, std::string_view behindZero) {
    // 16 bytes of lead, the offset, the text and its zero, what follows the zero, and six
    // blocks of slack: the aligned 64-byte block of the zero and the 3-byte word reads stay
    // inside.
    const std::size_t size = 16 + 16 + bytes.size() + 1 + behindZero.size() + 96;
    storage_.assign(size, '\0');
    std::uintptr_t raw = reinterpret_cast<std::uintptr_t>(storage_.data()) + 16;
    std::uintptr_t aligned = (raw + 15) & ~std::uintptr_t{15};
    char* text = reinterpret_cast<char*>(aligned + offset);
    bytes.copy(text, bytes.size());
    text[bytes.size()] = 0;
    behindZero.copy(text + bytes.size() + 1, behindZero.size());
    text_ = text;
    length_ = bytes.size();
}

std::size_t PlacedText::ReadableAfterZero() const {
    // Counts behindZero and the slack: at least 82 bytes plus behindZero for offsets up to 15.
    return static_cast<std::size_t>(storage_.data() + storage_.size() - (text_ + length_ + 1));
}

std::uint32_t TestSeed() {
    if (const char* seed = std::getenv("INSTRBENCH_SEED"))
        return static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 0));
    return 20261222u;
}

MachineBanner ThisMachinesBanner() {
    // 48 brand bytes and one that stays zero, so the string always ends.
    char field[49] = {};
    for (std::uint32_t k = 0; k < 3; ++k) {
        const CpuidRegisters r = Cpuid(0x80000002u + k);
        std::memcpy(field + 16 * k, &r, 16); // EAX, EBX, ECX, EDX in that order
    }
    std::string brand(field);
    const std::size_t first = brand.find_first_not_of(' ');
    brand.erase(0, first == std::string::npos ? brand.size() : first);
    const CpuidRegisters leaf1 = Cpuid(1);
    const int count = ((leaf1.edx >> 25) & 1) + ((leaf1.edx >> 26) & 1) + (leaf1.ecx & 1) +
                      ((leaf1.ecx >> 9) & 1);
    return {count == 0 ? brand : brand + " (SSE" + std::to_string(count) + ")\r\n", count};
}
