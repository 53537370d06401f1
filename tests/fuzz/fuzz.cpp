// libFuzzer harness over the routine list: every routine, at every alignment, with its readable
// bytes ending exactly where its read contract says, against a model of its own rules.
//
// An input decodes as:
//   byte 0      the routine (an index into the routines, then the two length counts); ignored
//               when INSTRBENCH_FUZZ_ROUTINE names one
//   byte 1      low nibble: the text's distance past a 16-byte boundary; high: the pattern's
//   byte 2      the start of the second call (0 to the text's length + 1; 0 means "below 1")
//   byte 3      bits 0-1: the mode, -1 to 2; bit 2: the runs start right after a no-access page
//               (and poisoned bytes) instead of ending at one
//   byte 4      bits 0-1: what stands behind each zero and in front of each start: 0 the
//               input's own bytes, 1 0xFF bytes, 2 copies of the pattern, 3 one copy of the
//               pattern and then 0xFF bytes; bits 2-7: for a long text, where its head ends
//               (in 64ths of the text)
//   byte 5      bits 0-4: the gap between the text's zero and the pattern's copy, for a routine
//               that needs the copy after the text; bits 5-7: 7 makes the text long, its head
//               repeated out to 64 KiB and then the rest once, so the rest lies beyond 64 KiB
//               (one input in eight at most: a long one runs a hundred times slower)
//   bytes 6, 7  the text's length (little-endian), cut to what the input holds
//   then        the text, then the pattern up to its zero, then the bytes to stand behind zeros
// A text or pattern ends at its first zero byte; an empty pattern is tried on every routine
// whose contract admits it. INSTRBENCH_FUZZ_LIST=1 prints the names.
//
// libFuzzer writes new inputs into the first folder it is given: the harness refuses to run
// with the tracked seeds (tests/fuzz/corpus) in that place, and sends crash files beside the
// executable (build/fuzz/) unless -artifact_prefix says otherwise.
#include "guard/bounded_arena.hpp"
#include "guard/contract_placement.hpp"
#include "routines/routines.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Room for a long text (64 KiB and the input's rest) and its pattern.
constexpr std::size_t LongText = std::size_t{1} << 16;
constexpr std::size_t ArenaSize = LongText + (std::size_t{1} << 14);
BoundedArena* TextArena;
BoundedArena* PatternArena;
int FixedRoutine = -1; // from INSTRBENCH_FUZZ_ROUTINE
const char* Program = "instrbench_fuzz";

std::size_t Choices() {
    return MeasuredRoutines().size() + MeasuredLengths().size();
}

const char* ChoiceName(std::size_t k) {
    const auto routines = MeasuredRoutines();
    return k < routines.size() ? routines[k].name : MeasuredLengths()[k - routines.size()].name;
}

struct Input {
    std::size_t choice;
    std::size_t textAlignment, patternAlignment;
    std::uint8_t startByte;
    std::int32_t mode;
    std::uint8_t behind;
    bool front;
    std::size_t gap;
    std::string text, pattern, filler;
};

bool Decode(const std::uint8_t* data, std::size_t size, Input& in) {
    if (size < 8) return false;
    in.choice = FixedRoutine >= 0 ? static_cast<std::size_t>(FixedRoutine) : data[0] % Choices();
    in.textAlignment = data[1] & 15;
    in.patternAlignment = data[1] >> 4;
    in.startByte = data[2];
    in.mode = static_cast<std::int32_t>(data[3] % 4) - 1;
    in.front = (data[3] & 4) != 0;
    in.behind = data[4] % 4;
    in.gap = data[5] % 32;
    std::size_t textLength = data[6] | (static_cast<std::size_t>(data[7]) << 8);
    const std::string_view rest(reinterpret_cast<const char*>(data + 8), size - 8);
    textLength = std::min(textLength, rest.size());
    const std::string_view textPart = rest.substr(0, textLength);
    in.text = std::string(textPart.substr(0, textPart.find('\0')));
    const unsigned longKind = data[5] >> 5;
    const std::size_t head = in.text.size() * (data[4] >> 2) / 64;
    if (longKind == 7 && head > 0) {
        // The head repeated out to the length asked for, then the rest once: whatever the
        // rest holds (a match, the end) lies beyond 64 KiB.
        const std::size_t target = LongText;
        std::string text;
        text.reserve(target + in.text.size());
        while (text.size() < target)
            text.append(in.text, 0, head);
        text.resize(target);
        text.append(in.text, head);
        in.text = std::move(text);
    }
    const std::string_view afterText = rest.substr(textLength);
    const std::size_t patternEnd = afterText.find('\0');
    in.pattern = std::string(afterText.substr(0, patternEnd));
    in.filler =
        patternEnd == std::string_view::npos ? "" : std::string(afterText.substr(patternEnd + 1));
    return true;
}

// The `count` bytes to stand behind a zero, as the input asks.
std::string Behind(const Input& in, std::size_t count) {
    std::string bytes;
    const std::string copies = in.pattern.empty() ? std::string("\xFF") : in.pattern;
    switch (in.behind) {
    case 0:
        for (std::size_t i = 0; i < count; ++i)
            bytes += in.filler.empty() ? '\0' : in.filler[i % in.filler.size()];
        break;
    case 1:
        bytes.assign(count, '\xFF');
        break;
    case 2:
        for (std::size_t i = 0; i < count; ++i)
            bytes += copies[i % copies.size()];
        break;
    default:
        bytes = copies.substr(0, count);
        bytes.resize(count, '\xFF');
        break;
    }
    return bytes;
}

// What stands in front of a start: the same kind, a copy of the pattern ending right before it.
std::string Front(const Input& in, std::size_t count) {
    const std::string bytes = Behind(in, count + in.pattern.size());
    return bytes.substr(bytes.size() - count);
}

[[noreturn]] void Disagree(const Input& in, const char* name, std::int32_t start, std::int32_t got,
                           std::int32_t expected) {
    std::fprintf(stderr,
                 "\n== %s disagrees with its model: got %d, expected %d\n"
                 "   text (%zu bytes at +%zu) %s\n   pattern (%zu bytes at +%zu) %s\n"
                 "   start %d, mode %d, behind the zeros: kind %d, %s page\n"
                 "== replay: INSTRBENCH_FUZZ_ROUTINE=%s %s <the crash file written below>\n",
                 name, got, expected, in.text.size(), in.textAlignment, Hex(in.text).c_str(),
                 in.pattern.size(), in.patternAlignment, Hex(in.pattern).c_str(), start, in.mode,
                 in.behind, in.front ? "front" : "back", name, Program);
    std::abort();
}

void FuzzLength(const Input& in, const LengthEntry& entry) {
    std::string run = in.text + '\0' + Behind(in, static_cast<std::size_t>(entry.pastZero));
    const char* text = TextArena->Place(run, in.textAlignment,
                                        in.front ? Anchor::Front : Anchor::Back, Front(in, 16));
    const std::int32_t got = entry.count(text);
    if (got != static_cast<std::int32_t>(in.text.size()))
        Disagree(in, entry.name, 0, got, static_cast<std::int32_t>(in.text.size()));
}

void FuzzRoutine(const Input& in, const RoutineEntry& entry) {
    const ReadContract& contract = entry.contract;
    const std::int32_t patternLength = static_cast<std::int32_t>(in.pattern.size());
    if (patternLength < contract.minPatternLength || patternLength > contract.maxPatternLength)
        return;

    Placement placement;
    placement.textAlignment = in.textAlignment;
    placement.patternAlignment = in.patternAlignment;
    placement.gap = in.gap;
    placement.anchor = in.front ? Anchor::Front : Anchor::Back;
    const PlacedCall placed = PlaceForContract(
        contract, *TextArena, *PatternArena, in.text, in.pattern, placement,
        [&](std::size_t n) { return Behind(in, n); }, [&](std::size_t n) { return Front(in, n); });
    const char* text = placed.text;
    const char* pattern = placed.pattern;

    const std::int32_t length = static_cast<std::int32_t>(in.text.size());
    std::int32_t second = in.startByte % (length + 2); // 0 to length + 1
    if (second == 0 && length == 0) second = 1;        // a continued search needs a text
    // The second call continues the first: a start below 1 searches behind its match.
    const SearchCall calls[] = {{text, pattern, patternLength, 1, in.mode, nullptr},
                                {text, pattern, patternLength, second, in.mode, nullptr}};
    const PreparedCalls run(entry, calls);
    for (std::size_t k = 0; k < run.Calls().size(); ++k) {
        const SearchCall& call = run.Calls()[k];
        const CheckedResult result = k == 0 ? CheckedCall(entry, call) : ContinuedCall(entry, call);
        if (result.got != result.expected)
            Disagree(in, entry.name, call.start, result.got, result.expected);
    }
}

// libFuzzer reads its flags after this hook, so a default added here still counts.
void KeepWritesInTheBuild(int* argc, char*** argv) {
    bool prefixGiven = false;
    const char* firstFolder = nullptr;
    for (int i = 1; i < *argc; ++i) {
        const std::string_view arg = (*argv)[i];
        if (arg.starts_with("-artifact_prefix=")) prefixGiven = true;
        if (!arg.starts_with("-") && firstFolder == nullptr) firstFolder = (*argv)[i];
    }
    std::error_code error;
    if (firstFolder != nullptr && std::filesystem::is_directory(firstFolder, error)) {
        const std::filesystem::path folder = std::filesystem::weakly_canonical(firstFolder, error);
        if (folder.filename() == "corpus" && folder.parent_path().filename() == "fuzz" &&
            folder.parent_path().parent_path().filename() == "tests") {
            std::fprintf(stderr,
                         "%s: libFuzzer writes new inputs into the first folder, and %s holds the "
                         "tracked seeds: put a scratch folder first, e.g. %s "
                         "build/fuzz/scratch-corpus %s\n",
                         Program, firstFolder, Program, firstFolder);
            std::exit(2);
        }
    }
    if (prefixGiven || *argc <= 0) return;
    static std::string prefix =
        "-artifact_prefix=" + std::filesystem::path((*argv)[0]).parent_path().string() +
        (std::filesystem::path((*argv)[0]).has_parent_path() ? "/" : "");
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.push_back(prefix.data());
    args.push_back(nullptr);
    *argv = args.data();
    *argc = static_cast<int>(args.size()) - 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (*argc > 0) Program = (*argv)[0];
    KeepWritesInTheBuild(argc, argv);
    if (std::getenv("INSTRBENCH_FUZZ_LIST")) {
        for (std::size_t k = 0; k < Choices(); ++k)
            std::printf("%s\n", ChoiceName(k));
        std::exit(0);
    }
    TextArena = new BoundedArena(ArenaSize);
    PatternArena = new BoundedArena(ArenaSize);
    if (const char* wanted = std::getenv("INSTRBENCH_FUZZ_ROUTINE")) {
        for (std::size_t k = 0; k < Choices(); ++k) {
            if (std::strcmp(wanted, ChoiceName(k)) == 0) FixedRoutine = static_cast<int>(k);
        }
        if (FixedRoutine < 0) {
            std::fprintf(stderr, "INSTRBENCH_FUZZ_ROUTINE=%s is not in the list:", wanted);
            for (std::size_t k = 0; k < Choices(); ++k)
                std::fprintf(stderr, " %s", ChoiceName(k));
            std::fprintf(stderr, "\n");
            std::exit(2);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in;
    if (!Decode(data, size, in)) return 0;
    if (in.text.size() + in.pattern.size() + 128 > ArenaSize) return 0;
    const auto routines = MeasuredRoutines();
    if (in.choice < routines.size())
        FuzzRoutine(in, routines[in.choice]);
    else
        FuzzLength(in, MeasuredLengths()[in.choice - routines.size()]);
    return 0;
}
