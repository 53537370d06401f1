// Helpers the tests share: what a call writes to standard output, and buffers whose readable
// bytes end exactly where a routine's read contract says, so a read past it faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Runs `action` with standard output sent to a temporary file and returns what it wrote.
std::string CaptureOutput(const std::function<void()>& action);

// Memory that ends in a page no one may read: a byte past `readable` faults at once.
class GuardedRegion {
  public:
    GuardedRegion();
    ~GuardedRegion();
    GuardedRegion(const GuardedRegion&) = delete;
    GuardedRegion& operator=(const GuardedRegion&) = delete;

    // Copies `bytes` and a terminating zero so that exactly `readableAfterZero` bytes (zero as
    // well) follow that zero before the guard page, and returns the copy's first byte.
    char* PlaceAtEnd(std::string_view bytes, std::size_t readableAfterZero);

    // The first byte of the guard page.
    char* End() const { return end_; }

  private:
    char* base_ = nullptr;
    char* end_ = nullptr;
    std::size_t size_ = 0;
};

// A text placed at a chosen distance past a 16-byte boundary inside a zeroed buffer, with the
// bytes that InstrQV and TextLength may read around it: 16 readable bytes before it and the
// rest of the 16-byte block of its zero plus 16 more behind it.
class PlacedText {
  public:
    PlacedText(std::string_view bytes, std::size_t offset, std::string_view behindZero = {});
    PlacedText(const PlacedText&) = delete;
    PlacedText& operator=(const PlacedText&) = delete;
    const char* get() const { return text_; }
    // The bytes of the buffer after the text's zero: the slack that must cover every read
    // contract the text is handed to (a test checks it against the list's).
    std::size_t ReadableAfterZero() const;

  private:
    std::string storage_;
    const char* text_;
    std::size_t length_;
};

// This machine's processor banner and SSE flag count, read from CPUID here on their own: the
// brand without its leading spaces, then " (SSE<count>)\r\n" unless the count is 0.
struct MachineBanner {
    std::string text;
    int count;
};
MachineBanner ThisMachinesBanner();

// The seed of a randomized run: INSTRBENCH_SEED from the environment, or a fixed default.
std::uint32_t TestSeed();
