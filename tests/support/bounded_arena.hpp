// Memory in which a placed run of bytes is the only thing a routine may read: a no-access page
// starts at the first 16-byte boundary behind the run, and under AddressSanitizer every byte
// between the run's end and that page is poisoned, as is the arena before the run (whole 8-byte
// granules: ASan cannot mark bytes unreadable in front of readable ones). One byte read past
// the run is caught at every alignment.
#pragma once

#include <cstddef>
#include <string_view>

class BoundedArena {
  public:
    explicit BoundedArena(std::size_t capacity);
    ~BoundedArena();
    BoundedArena(const BoundedArena&) = delete;
    BoundedArena& operator=(const BoundedArena&) = delete;

    // Copies `bytes` so that its first byte lies `alignment` (0 to 15) bytes past a 16-byte
    // boundary and its last byte is the last readable one; returns the copy's first byte. The
    // arena holds one run at a time: a new Place replaces the last.
    char* Place(std::string_view bytes, std::size_t alignment);

    std::size_t Capacity() const { return capacity_; }

  private:
    char* base_ = nullptr;
    char* guard_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};
