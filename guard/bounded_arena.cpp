#include "guard/bounded_arena.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include <sys/mman.h>
#include <unistd.h>

#if INSTRBENCH_ASAN
#include <sanitizer/asan_interface.h>
#define POISON(at, size) ASAN_POISON_MEMORY_REGION(at, size)
#define UNPOISON(at, size) ASAN_UNPOISON_MEMORY_REGION(at, size)
#else
#define POISON(at, size) ((void)(at), (void)(size))
#define UNPOISON(at, size) ((void)(at), (void)(size))
#endif

BoundedArena::BoundedArena(std::size_t capacity) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    capacity_ = (capacity + 32 + page - 1) / page * page;
    size_ = page + capacity_ + page;
    void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("mmap failed");
    char* front = static_cast<char*>(memory);
    base_ = front + page;
    guard_ = base_ + capacity_;
    mprotect(front, page, PROT_NONE);
    mprotect(guard_, page, PROT_NONE);
    POISON(base_, capacity_);
    lastLow_ = lastHigh_ = base_;
}

BoundedArena::~BoundedArena() {
    UNPOISON(base_, capacity_);
    munmap(base_ - (size_ - capacity_) / 2, size_);
}

char* BoundedArena::Place(std::string_view bytes, std::size_t alignment, Anchor anchor,
                          std::string_view front) {
    const std::size_t frame = (alignment % 16 + bytes.size() + 15) / 16 * 16;
    if (frame > capacity_) throw std::length_error("run too long for the arena");
    char* first = anchor == Anchor::Back ? guard_ - frame + alignment % 16 : base_ + alignment % 16;
    char* end = first + bytes.size();
    // What this run writes: up to 16 bytes in front, the run, and behind it up to the next
    // 16-byte boundary and a block more. The rest of the arena stays poisoned as the
    // constructor and the last run left it, so a run costs its own size, not the arena's.
    const std::size_t before =
        std::min({front.size(), std::size_t{16}, static_cast<std::size_t>(first - base_)});
    char* low = first - before;
    char* high = std::min(guard_, end + (16 - reinterpret_cast<std::uintptr_t>(end) % 16) + 16);
    // Whole granules: a poison from inside one would leave its first bytes readable for good.
    char* lastGranule = base_ + (lastLow_ - base_) / 8 * 8;
    POISON(lastGranule, static_cast<std::size_t>(lastHigh_ - lastGranule));
    UNPOISON(low, static_cast<std::size_t>(high - low));
    if (before > 0) std::memcpy(low, front.data() + front.size() - before, before);
    std::memcpy(first, bytes.data(), bytes.size());
    std::memset(end, 0x5A, static_cast<std::size_t>(high - end)); // never read, if the bound holds
    POISON(low, before);
    POISON(end, static_cast<std::size_t>(high - end));
    lastLow_ = low;
    lastHigh_ = high;
    return first;
}
