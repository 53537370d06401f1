// The floor under the searches: the least work that finds a text's zero with SSE2, for the
// benchmark's floor/<workload>/<size> rows, so every run shows how far each routine is from
// reading its text once. Not a search routine and not in the routine list: the certificate, the
// fuzzer and the program never see it.
#pragma once

#include <cstddef>

// The length of the zero-terminated `text`. Per 16-byte block one aligned load, one compare with
// zero and an OR into one of four accumulators; one branch per 64 bytes.
// Reads: from the aligned 64 bytes that hold the text's first byte through the aligned 64 bytes
// that hold its zero (up to 63 bytes before the text and 63 past the zero, never across a page).
std::size_t ZeroFloor(const char* text);

// The same loop over the first `bytes` bytes of `text` (1 or more), or up to its zero where that
// comes first: the least work of a search that must look at those bytes and no further (a found
// pattern's call ends at its first occurrence). The index of the zero, or `bytes` when no zero
// lies in the 64-byte groups walked. Reads: the aligned 64 bytes that hold the text's first byte
// through those that hold its zero or byte `bytes - 1`, whichever comes first.
std::size_t ZeroFloorUpTo(const char* text, std::size_t bytes);
