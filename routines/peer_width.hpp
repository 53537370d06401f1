// The library peers at a chosen width (--peer-width in the benchmark and the comparison): glibc
// picks each of its searches' variants when a program starts, by the extensions it counts as
// active, and GLIBC_TUNABLES's glibc.cpu.hwcaps masks some of them off. So a tool asked for a
// narrower width starts itself again with the masks set, and reads back what glibc then counts
// as active, which is what its header and JSON say.
#pragma once

#include "platform/platform.hpp"

#include <string>
#include <string_view>

enum class PeerWidth { Native, Avx2, Sse2 };

// The option's values, as --help shows them.
inline constexpr const char* PeerWidthValues = "native|avx2|sse2";

// "native", "avx2" or "sse2" into `width`; false for anything else.
bool ParsePeerWidth(std::string_view text, PeerWidth& width);
const char* PeerWidthName(PeerWidth width);

// The glibc.cpu.hwcaps masks of `width`: empty for native; for avx2 every AVX-512 part; for sse2
// those and AVX2, AVX, SSE4.2, SSE4.1 and SSSE3 too (glibc 2.36 has no mask for SSE3).
std::string_view PeerMasks(PeerWidth width);

// The GLIBC_TUNABLES value that adds `width`'s masks to `existing` (the value the user had, or
// empty): behind the masks of a glibc.cpu.hwcaps that `existing` has, since glibc reads only the
// last of two, or as a tunable of its own after the others.
std::string PeerTunables(std::string_view existing, PeerWidth width);

// Whether `active` is `width`: avx2 has AVX2 and no part of AVX-512 on, sse2 has SSE2 and
// neither AVX nor SSE4.2. Native is whatever runs.
bool WidthTaken(PeerWidth width, const VectorExtensions& active);

// The text of the header's and the JSON's peer_width field: the width that runs, what was asked
// and what the library reports, and GLIBC_TUNABLES when it is set (`tunables` null when not).
// `known` false: the library reports nothing (msvcrt), and has one width.
std::string PeerWidthText(PeerWidth asked, bool known, const VectorExtensions& active,
                          const char* tunables);

// The environment variable that marks a program started again at a width, so it does not start
// itself once more.
inline constexpr const char* PeerWidthMarker = "INSTRBENCH_PEER_WIDTH";

// Runs the library peers at `width`: at native, nothing to do; otherwise, unless this process is
// the one started again for `width` (PeerWidthMarker), sets GLIBC_TUNABLES and the marker and
// starts the program again with `arguments` (argv), not returning when that works. Sets `text`
// to PeerWidthText and returns true when the width runs; false, having said why on standard
// error with `tool` in front, when the C library has no switch for widths, the program cannot
// start again, or the library does not run at the width after all.
bool RunPeersAt(PeerWidth width, char* const* arguments, const char* tool, std::string& text);
