// Memory in which a placed run of bytes is the only thing a routine may read. The arena lies
// between two no-access pages. A run is placed either against the back page (its readable bytes
// end at the first 16-byte boundary behind it) or against the front page (its first byte lies
// `alignment` bytes past the page). Under AddressSanitizer every byte of the arena outside the
// run is poisoned as well, so one byte read past the run's end is caught at every alignment, and
// one byte read before its start wherever the run starts on an 8-byte granule (ASan cannot mark
// bytes unreadable in front of readable ones in the same granule). Without ASan only the pages
// fault: the bytes between a run and a page hold the traps the caller gives, or 0x5A.
#pragma once

// 1 in a build under AddressSanitizer (GCC's or Clang's), else 0: only then are the bytes
// between a run and its page poisoned.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INSTRBENCH_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(INSTRBENCH_ASAN)
#define INSTRBENCH_ASAN 1
#endif
#if !defined(INSTRBENCH_ASAN)
#define INSTRBENCH_ASAN 0
#endif

#include <cstddef>
#include <string_view>

enum class Anchor {
    Back,  // the run's readable bytes end at the first 16-byte boundary behind it, a page there
    Front, // the run starts `alignment` bytes past the front page
};

class BoundedArena {
  public:
    explicit BoundedArena(std::size_t capacity);
    ~BoundedArena();
    BoundedArena(const BoundedArena&) = delete;
    BoundedArena& operator=(const BoundedArena&) = delete;

    // Copies `bytes` so that its first byte lies `alignment` (0 to 15) bytes past a 16-byte
    // boundary, against the page that `anchor` names, with the last bytes of `front` right in
    // front of it (as many as fit before the front page); returns the copy's first byte. The
    // arena holds one run at a time: a new Place replaces the last.
    char* Place(std::string_view bytes, std::size_t alignment, Anchor anchor = Anchor::Back,
                std::string_view front = {});

    std::size_t Capacity() const { return capacity_; }

  private:
    char* base_ = nullptr;  // the first byte after the front page
    char* guard_ = nullptr; // the back page
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    char* lastLow_ = nullptr; // what the last run wrote, poisoned again by the next
    char* lastHigh_ = nullptr;
};
