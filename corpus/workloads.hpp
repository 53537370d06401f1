// The workloads that instrbench_bench and instrbench_compare time: the program's own (Mainstr
// and its patterns), the synthetic prose rows, and real texts with many patterns each. Plain
// data and the procedures that build it; nothing here times anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A text and its patterns, each pattern stored behind the text's zero (so a routine that needs
// the pattern's copy after the text finds it there), with zero bytes behind that for the reads a
// block search may make past a zero. A real-text workload stores all its patterns there, one
// after another, so such a routine searches the earlier patterns' bytes too.
struct Workload {
    std::string name; // Workload part of a row name: "Mainstr", "real_dna_found16"
    std::string size; // Size part: "sum", "65536"
    std::vector<char> storage;
    const char* text = nullptr;
    std::vector<const char*> patterns;
    // Text bytes per pass over `patterns`, for bytes per tick and per second. For a real-text
    // workload, the bytes a search must look at: through the end of each pattern's first
    // occurrence, or the whole text when it is absent.
    std::int64_t bytes = 0;
    std::vector<std::int64_t> patternBytes; // the same per pattern, for a real-text workload
    bool perBlock = false;                  // report ticks per 16-byte block as well
    // A real-text workload cycles through its patterns, a few calls per iteration, so that no
    // one pattern's branches are learnt; the others time every pattern in every iteration.
    bool cycles = false;
    std::int32_t patternLength = 0; // of every pattern, for a real-text workload; else 0
    // A continued workload searches its one pattern from match to match, the way a caller
    // finds every occurrence: a call per entry here, each the offset from `text` where that
    // call's text begins (0, then the byte after each match), the last one finding nothing.
    std::vector<std::int64_t> continueAt;
};

// The single-pattern and summed rows the benchmark always had, in their order.
std::vector<std::unique_ptr<Workload>> MakeWorkloads();

// The rows that only instrbench_bench times, beside the ones above (the comparison keeps to
// those), in their order:
// - filter_<run|cycle|hex>_<end|absent>, 64 KiB and 1 MiB: texts on which a filter over a few
//   of the pattern's bytes passes nearly everywhere. A run of 'z' and "zzzzzzzazzzzzzzz"; the
//   alphabet over and over and 32 bytes of it with its 29th byte changed; lines of 64 random
//   lowercase hex digits and 32 of them. The pattern is the text's last bytes, or nowhere.
// - prose_frequent4/65536: "that", every 113 bytes of the prose on average, searched from match
//   to match (`continueAt`), so a routine's cost of starting a call shows.
// - prose_rare16_absent/8388608: the 16-byte rare pattern absent from 8 MiB of prose, a text
//   larger than a second-level cache.
std::vector<std::unique_ptr<Workload>> MakeStressWorkloads();

// A text to draw real-text workloads from, named as in the rows (`real_<name>_...`).
struct RealText {
    std::string name;
    std::string bytes; // holds no zero byte
};

// The built-in texts: prose, source (the project's own sources), dna and utf8.
std::vector<RealText> BuiltInTexts();

// The pattern lengths and text sizes (smallest first) of the real-text workloads.
inline constexpr std::int32_t RealPatternLengths[] = {1, 2, 3, 4, 8, 16, 32, 64};
inline constexpr std::size_t RealTextSizes[] = {4096, 65536, 1048576};
inline constexpr std::size_t PatternsPerRow = 64;

// The most of a text file that any workload uses: MakeRealSets cuts every text to the sizes
// above (SizedText looks at no byte past the size), so the bytes of a file past the largest are
// never searched, and ReadTextFile does not read them.
inline constexpr std::size_t TextFileBound = RealTextSizes[std::size(RealTextSizes) - 1];

// The name ReadTextFile gives the text of `path`: `file_<its base name>`, other bytes than
// letters, digits and '_' made '_'.
std::string TextFileName(std::string_view path);

// Reads the first TextFileBound bytes of the file at `path`, at most, as a text named
// TextFileName(path). A zero byte ends the text. What is left out, the rest past a zero or past
// the bound, is said in a note on `notes` (none when null), with the offset or the bound and
// the file's size. Returns false, with `error` naming the file and saying why, when it is a
// folder, cannot be opened or read, is empty, or holds no byte before its first zero.
bool ReadTextFile(const std::string& path, RealText& text, std::string& error,
                  std::FILE* notes = stderr);

// When two of `paths`, the --text files of one run, give texts of one name (their rows could
// not be told apart, and one would hide the other in a plot): a message naming both, with the
// name. Otherwise empty.
std::string SameTextNames(const std::vector<std::string>& paths);

// One text at one size, found or absent: a workload per pattern length (named
// `real_<text>_<found|absent><L>`, size the text size in bytes), shortest first. A length for
// which no absent pattern exists (every byte after every drawn prefix occurs in the text) has
// no workload, and a note on stderr says so.
struct RealSet {
    std::string name; // `real_<text>_<found|absent>`, the summary's workload without `_geomean`
    std::string size;
    bool found = true;
    std::vector<std::unique_ptr<Workload>> byLength;
};

// Every set of `texts`: each text at each size, found then absent.
std::vector<RealSet> MakeRealSets(const std::vector<RealText>& texts);
std::vector<RealSet> MakeRealSets(const std::vector<RealText>& texts,
                                  std::span<const std::size_t> sizes);

// Texts in the scripts whose characters take two and three bytes, for the benchmark alone and
// at ScriptTextSizes only: `cyrillic` (Russian sentences, two bytes a letter) and `cjk`
// (Chinese, Japanese and Korean sentences without spaces, three bytes a character), each drawn
// from a word list of its own at a fixed seed.
std::vector<RealText> ScriptTexts();
inline constexpr std::size_t ScriptTextSizes[] = {1048576};

// `text` made `size` bytes long: repeated, then cut at the last line end at or before `size`
// (when that leaves at least half of it; otherwise cut at `size` exactly).
std::string SizedText(std::string_view text, std::size_t size);
