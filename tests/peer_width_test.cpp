/*
 * Checks how a requested vector width travels through the code: a name is parsed to a PeerWidth,
 * the width becomes a GLIBC_TUNABLES value that masks processor features, and the extensions
 * reported as active decide whether the request took effect. A last test pins the sentence that
 * describes the outcome. The expected strings are compared whole, so the order of masks and the
 * separators matter as much as their presence.
 */
#include "routines/peer_width.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// In a glibc.cpu.hwcaps list a leading minus turns a feature off, so the avx2 width is reached by
// removing the AVX-512 parts, not by naming AVX2.
const std::string Avx2Masks = "-AVX512F,-AVX512CD,-AVX512DQ,-AVX512BW,-AVX512VL";
// Extends the AVX2 list, since narrowing to SSE2 must switch off the AVX-512 parts as well.
const std::string Sse2Masks = Avx2Masks + ",-AVX2,-AVX,-SSE4_2,-SSE4_1,-SSSE3";

// Matching is exact: another case, a trailing space, a prefix such as "avx" and empty text are all
// refused, and the width then still reads Native.
TEST(PeerWidthOption, TakesItsThreeNamesExactlyAndNothingElse) {
    const struct {
        const char* text;
        bool taken;
        PeerWidth width;
    } cases[] = {
        {"native", true, PeerWidth::Native},  {"avx2", true, PeerWidth::Avx2},
        {"sse2", true, PeerWidth::Sse2},      {"AVX2", false, PeerWidth::Native},
        {"avx512", false, PeerWidth::Native}, {"sse2 ", false, PeerWidth::Native},
        {"", false, PeerWidth::Native},       {"avx", false, PeerWidth::Native},
    };
    for (const auto& c : cases) {
        PeerWidth width = PeerWidth::Native;
        EXPECT_EQ(ParsePeerWidth(c.text, width), c.taken) << "'" << c.text << "'";
        EXPECT_EQ(width, c.width) << "'" << c.text << "'";
        // Only an accepted text has a width that must give the same name back.
        if (c.taken) {
            EXPECT_STREQ(PeerWidthName(width), c.text);
        }
    }
}

// Native returns the existing value unchanged. Otherwise a colon separates tunables and a comma
// separates masks inside one hwcaps value, with no comma when that value was empty.
TEST(PeerTunablesOf, KeepWhatTheUserHadAndAddTheMasksWhereGlibcReadsThem) {
    const struct {
        const char* existing;
        PeerWidth width;
        std::string tunables;
    } cases[] = {
        {"", PeerWidth::Native, ""},
        {"glibc.malloc.check=3", PeerWidth::Native, "glibc.malloc.check=3"},
        {"", PeerWidth::Avx2, "glibc.cpu.hwcaps=" + Avx2Masks},
        {"", PeerWidth::Sse2, "glibc.cpu.hwcaps=" + Sse2Masks},
        // Another tunable stays, ours after it.
        {"glibc.malloc.check=3", PeerWidth::Avx2,
         "glibc.malloc.check=3:glibc.cpu.hwcaps=" + Avx2Masks},
        // The user's own masks stay in the one hwcaps glibc reads, ours behind them.
        {"glibc.cpu.hwcaps=-ERMS", PeerWidth::Avx2, "glibc.cpu.hwcaps=-ERMS," + Avx2Masks},
        {"glibc.cpu.hwcaps=-ERMS:glibc.malloc.check=3", PeerWidth::Sse2,
         "glibc.cpu.hwcaps=-ERMS," + Sse2Masks + ":glibc.malloc.check=3"},
        {"glibc.cpu.hwcaps=", PeerWidth::Avx2, "glibc.cpu.hwcaps=" + Avx2Masks},
        // Of two, glibc reads the last: that one gets the masks.
        {"glibc.cpu.hwcaps=-ERMS:glibc.cpu.hwcaps=-FSRM", PeerWidth::Avx2,
         "glibc.cpu.hwcaps=-ERMS:glibc.cpu.hwcaps=-FSRM," + Avx2Masks},
        // A name that only ends like it is another tunable.
        {"x.glibc.cpu.hwcaps=-ERMS", PeerWidth::Avx2,
         "x.glibc.cpu.hwcaps=-ERMS:glibc.cpu.hwcaps=" + Avx2Masks},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PeerTunables(c.existing, c.width), c.tunables) << "'" << c.existing << "'";
}

TEST(WidthTakenOf, AcceptsOnlyTheAskedWidthAsTheLibraryReportsIt) {
    // The flags are positional; the first four are sse2, sse4.2, avx and avx2, as the text
    // expected in the last test shows.
    const VectorExtensions all{true, true, true, true, true, true, true};
    const VectorExtensions avx2{true, true, true, true, false, false, false};
    const VectorExtensions sse2{true, false, false, false, false, false, false};
    // Serves both ways: too narrow for Avx2, too wide for Sse2.
    const VectorExtensions sse42{true, true, false, false, false, false, false};
    // Differs from avx2 in the last flag alone, so refusing it depends on that flag being looked
    // at.
    const VectorExtensions vlLeft{true, true, true, true, false, false, true};
    const struct {
        PeerWidth width;
        VectorExtensions active;
        bool taken;
        const char* what;
    } cases[] = {
        {PeerWidth::Native, all, true, "native is whatever runs"},
        {PeerWidth::Native, sse2, true, "native is whatever runs"},
        {PeerWidth::Avx2, avx2, true, "the masks took"},
        {PeerWidth::Avx2, all, false, "the masks did not take"},
        {PeerWidth::Avx2, vlLeft, false, "one AVX-512 part left on"},
        {PeerWidth::Avx2, sse42, false, "a processor without AVX2"},
        {PeerWidth::Sse2, sse2, true, "the masks took"},
        {PeerWidth::Sse2, sse42, false, "SSE4.2 left on"},
        {PeerWidth::Sse2, avx2, false, "AVX2 left on"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WidthTaken(c.width, c.active), c.taken)
            << PeerWidthName(c.width) << ": " << c.what;
}

// The leading word is the width that runs, not the one asked for: Native with AVX2 active reads
// "avx2".
TEST(PeerWidthTextOf, SaysTheWidthThatRunsWhatWasAskedAndWhatTheLibraryReports) {
    const VectorExtensions avx2{true, true, true, true, false, false, false};
    EXPECT_EQ(PeerWidthText(PeerWidth::Avx2, true, avx2, "glibc.cpu.hwcaps=-AVX512F"),
              "avx2 (asked avx2; the C library reports active: sse2 sse4.2 avx avx2; "
              "GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F)");
    // A null tunables pointer drops the GLIBC_TUNABLES clause.
    EXPECT_EQ(PeerWidthText(PeerWidth::Native, true, avx2, nullptr),
              "avx2 (asked native; the C library reports active: sse2 sse4.2 avx avx2)");
    // With false as the second argument the text lists no extensions and falls back to the asked
    // name.
    EXPECT_EQ(PeerWidthText(PeerWidth::Native, false, {}, nullptr),
              "native (asked native; the C library has one width and no switch)");
}

} // namespace
