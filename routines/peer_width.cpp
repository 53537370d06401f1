/*
 * Gets the C library's searches to run at a chosen vector width by starting the program again with
 * a changed environment, then checks that the width took effect. RunPeersAt leads: the first
 * process extends GLIBC_TUNABLES through PeerTunables, sets the marker and starts again; the
 * second finds the marker, skips that step and compares the reported extensions with the width in
 * WidthTaken. The environment carries the state from one process to the other.
 */
#include "routines/peer_width.hpp"

#include "console/machine.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool ParsePeerWidth(std::string_view text, PeerWidth& width) {
    for (PeerWidth w : {PeerWidth::Native, PeerWidth::Avx2, PeerWidth::Sse2}) {
        // Compares with PeerWidthName, so option and output share one spelling; `width` keeps its
        // value when nothing matches.
        if (text == PeerWidthName(w)) {
            width = w;
            return true;
        }
    }
    return false;
}

const char* PeerWidthName(PeerWidth width) {
    switch (width) {
    case PeerWidth::Avx2:
        return "avx2";
    case PeerWidth::Sse2:
        return "sse2";
    default:
        return "native";
    }
}

std::string_view PeerMasks(PeerWidth width) {
    // Checked with gdb's `info symbol` on the resolved addresses under glibc 2.36
    // (docs/comparison.md): at avx2 strlen and memchr run their _avx2 variants and strstr its
    // generic one, at sse2 they run _sse2 and strstr the generic one.
    constexpr std::string_view Avx512 = "-AVX512F,-AVX512CD,-AVX512DQ,-AVX512BW,-AVX512VL";
    constexpr std::string_view Sse2 =
        "-AVX512F,-AVX512CD,-AVX512DQ,-AVX512BW,-AVX512VL,-AVX2,-AVX,-SSE4_2,-SSE4_1,-SSSE3";
    switch (width) {
    case PeerWidth::Avx2:
        return Avx512;
    case PeerWidth::Sse2:
        return Sse2;
    default:
        return {};
    }
}

// At avx2, "a=1:glibc.cpu.hwcaps=-X:b=2" becomes "a=1:glibc.cpu.hwcaps=-X,-AVX512F,...:b=2", and
// an empty value becomes "glibc.cpu.hwcaps=-AVX512F,...".
std::string PeerTunables(std::string_view existing, PeerWidth width) {
    const std::string_view masks = PeerMasks(width);
    if (masks.empty()) return std::string(existing);
    constexpr std::string_view Hwcaps = "glibc.cpu.hwcaps=";
    // Tunables stand one after another, a colon between them; the last hwcaps is the one read.
    std::size_t last = std::string_view::npos;
    // The last piece has no colon behind it: find gives npos, min makes that the size, and `from`
    // passes the size, which ends the loop. For "a=1:b" `from` is 0, 4, then 6.
    for (std::size_t from = 0; from <= existing.size();) {
        const std::size_t end = std::min(existing.find(':', from), existing.size());
        if (existing.substr(from, end - from).starts_with(Hwcaps)) last = from;
        from = end + 1;
    }
    std::string tunables(existing);
    if (last == std::string_view::npos) {
        if (!tunables.empty()) tunables += ':';
        return tunables.append(Hwcaps).append(masks);
    }
    // The masks go in at the end of that one tunable, not of the whole string, as others may
    // follow it.
    const std::size_t end = std::min(existing.find(':', last), existing.size());
    // A hwcaps without a value takes no comma before the first mask.
    const bool empty = end == last + Hwcaps.size();
    tunables.insert(end, (empty ? std::string() : ",") + std::string(masks));
    return tunables;
}

bool WidthTaken(PeerWidth width, const VectorExtensions& active) {
    const bool anyAvx512 = active.avx512f || active.avx512bw || active.avx512vl;
    switch (width) {
    case PeerWidth::Avx2:
        // Also true on a processor that has no AVX-512 at all, where the masks had nothing to turn
        // off.
        return active.avx2 && !anyAvx512;
    case PeerWidth::Sse2:
        return active.sse2 && !active.sse42 && !active.avx && !active.avx2 && !anyAvx512;
    default:
        return true;
    }
}

std::string PeerWidthText(PeerWidth asked, bool known, const VectorExtensions& active,
                          const char* tunables) {
    const std::string askedText = std::string("asked ") + PeerWidthName(asked);
    if (!known) return "native (" + askedText + "; the C library has one width and no switch)";
    // The parenthesis opened here stays open until the return, so that the tunables can still go
    // inside it.
    std::string text = WidestExtension(active) + " (" + askedText +
                       "; the C library reports active: " + ExtensionNames(active);
    if (tunables) text += std::string("; GLIBC_TUNABLES=") + tunables;
    return text + ")";
}

bool RunPeersAt(PeerWidth width, char* const* arguments, const char* tool, std::string& text) {
    VectorExtensions active{};
    const bool known = CLibraryActiveExtensions(active);
    const char* const name = PeerWidthName(width);
    if (width != PeerWidth::Native) {
        if (!known) {
            std::fprintf(stderr,
                         "%s: --peer-width=%s: %s has one width for its searches and no switch "
                         "for another; only --peer-width=native runs here\n",
                         tool, name, CLibraryText().c_str());
            return false;
        }
        // The marker holds the width's name, so one left from another width does not count: asked
        // for avx2 with the marker at sse2, the program starts again.
        const char* const marker = std::getenv(PeerWidthMarker);
        if (marker == nullptr || std::strcmp(marker, name) != 0) {
            const char* const had = std::getenv("GLIBC_TUNABLES");
            // Built before the variable is set, since `had` points into the environment that the
            // next step changes.
            const std::string tunables = PeerTunables(had ? had : "", width);
            // Both variables must be set before the start: without the marker the new process
            // would start itself again, and so on without end. A failure of any of the three steps
            // falls through to the message.
            if (SetEnvironment("GLIBC_TUNABLES", tunables.c_str()) &&
                SetEnvironment(PeerWidthMarker, name))
                StartAgain(arguments);
            std::fprintf(stderr,
                         "%s: --peer-width=%s: cannot start this program again with "
                         "GLIBC_TUNABLES=%s\n",
                         tool, name, tunables.c_str());
            return false;
        }
    }
    const char* const tunables = std::getenv("GLIBC_TUNABLES");
    // Set before the check, so `text` is filled even when the width was not taken; the earlier
    // returns of false leave it alone.
    text = PeerWidthText(width, known, active, tunables);
    // At native this holds whatever `active` says, so a library that reports nothing passes here.
    if (!WidthTaken(width, active)) {
        std::fprintf(stderr,
                     "%s: --peer-width=%s: the C library runs at %s, not %s (it reports active: "
                     "%s; GLIBC_TUNABLES=%s); a processor or system without the width cannot "
                     "run it\n",
                     tool, name, WidestExtension(active).c_str(), name,
                     ExtensionNames(active).c_str(), tunables ? tunables : "");
        return false;
    }
    return true;
}
