// instrbench_certify: the certificate of one routine of the list, or of all of them. For each
// routine, one line per check: known answers, the exact-bound sweep, the contract's tightness, a
// randomised run against the model, the empty pattern, the entry's stage families. Each check
// runs in a child process, so a fault (a read past a page, an AddressSanitizer report, a hang)
// ends the check, not the run, and is reported with the case, the alignments, the bytes in hex
// and the command that replays it. Linux only: the guards are no-access pages.
//
// A page stands only on a 16-byte boundary, so the machine code alone cannot see a read past a
// bound that stays inside an aligned block. Where the build made one (certify/CMakeLists.txt),
// the same checks then run in the AddressSanitizer build of the certificate beside this one,
// whose poisoned bytes end at the bound itself; a routine is certified when both pass.
#include "certify/cases.hpp"
#include "certify/options.hpp"
#include "certify/outside.hpp"
#include "guard/bounded_arena.hpp"
#include "guard/contract_placement.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#if INSTRBENCH_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>

// The certificate names the case and the byte itself; the children need no symbolised stack.
// A read of a no-access page is left to the certificate's own handler, which records the
// address in every build alike.
extern "C" const char* __asan_default_options() {
    return "symbolize=0:detect_leaks=0:handle_segv=0:handle_sigbus=0";
}
#endif

namespace {

// ---- the call ----

// The one way in for every check: a pattern length the contract does not admit is refused
// before anything of the call is touched.
std::optional<CheckedResult> CallWithinContract(const Subject& subject, const SearchCall& call) {
    if (!Admits(subject.contract, static_cast<std::size_t>(call.patternLength)))
        return std::nullopt;
    if (subject.length != nullptr)
        return CheckedResult{subject.length->count(call.text),
                             static_cast<std::int32_t>(std::strlen(call.text))};
    return CheckedCall(*subject.routine, call);
}

// ---- where a child is, and what it found: in memory the parent shares ----

struct Where {
    std::int64_t caseIndex = -1;
    int textAlignment = -1, patternAlignment = -1, trap = -1;
    bool front = false;
};

struct Shared {
    Where where;
    PlacedRuns runs;     // where the current call's text and pattern lie
    StoppedRead stopped; // the read that stopped the child, where one did
    bool finished = false;
    std::int64_t calls = 0; // calls made: a check that made none checked nothing
    bool skipped = false;   // the check does not apply (a length count's empty pattern)
    int failures = 0;
    char summary[400];
    char details[24000];
    std::size_t detailsLength = 0;
};

Shared* Board;

void Note(const std::string& text) {
    const std::size_t room = sizeof Board->details - Board->detailsLength - 1;
    const std::size_t n = std::min(room, text.size());
    std::memcpy(Board->details + Board->detailsLength, text.data(), n);
    Board->detailsLength += n;
    Board->details[Board->detailsLength] = 0;
}

void Summary(const std::string& text) {
    std::snprintf(Board->summary, sizeof Board->summary, "%s", text.c_str());
}

Options Given;

// ---- how this build is certified: beside an AddressSanitizer build, as one, or alone ----

enum class Mode {
    WithSibling, // the machine code here, then the AddressSanitizer build beside it
    Sanitizer,   // this build is the AddressSanitizer one
    MachineCode, // the machine code only: no AddressSanitizer build beside it
};

#if INSTRBENCH_ASAN
constexpr Mode BuildMode = Mode::Sanitizer;
#elif defined(INSTRBENCH_CERTIFY_SIBLING)
constexpr Mode BuildMode = Mode::WithSibling;
#else
constexpr Mode BuildMode = Mode::MachineCode;
#endif

#if defined(INSTRBENCH_CERTIFY_NO_SIBLING)
constexpr const char* NoSiblingReason = INSTRBENCH_CERTIFY_NO_SIBLING;
#else
constexpr const char* NoSiblingReason = "this build was configured without one";
#endif

std::string SiblingPath; // the AddressSanitizer build's certificate, in WithSibling mode

// ---- the read that stopped a child ----

void RecordFault(int, siginfo_t* info, void*) {
    // Only a plain store here; the handler was reset (SA_RESETHAND), so returning repeats the
    // read and the signal ends the process, as it would have without the handler.
    Board->stopped.address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    Board->stopped.size = 0;
    if (!Given.fork) {
        // In the certificate's own process no parent is left to say it: say it now.
        const std::string line =
            "instrbench_certify: " + OutsideTheContract(Board->runs, Board->stopped) + "\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    }
}

void CatchFaults() {
    struct sigaction action {};
    action.sa_sigaction = RecordFault;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    sigaction(SIGBUS, &action, nullptr);
}

#if INSTRBENCH_ASAN
// Called as AddressSanitizer ends the process after its report: the address and size of the
// read it stopped, while the report still holds them.
void RecordSanitizerReport() {
    if (Board == nullptr) return;
    StoppedRead& read = Board->stopped;
    read.address = reinterpret_cast<std::uintptr_t>(__asan_get_report_address());
    if (read.address == 0) return; // UndefinedBehaviorSanitizer's, not a read
    read.size = __asan_get_report_access_size();
    read.write = __asan_get_report_access_type() != 0;
    if (const char* kind = __asan_get_report_description())
        std::snprintf(read.kind, sizeof read.kind, "%s", kind);
    if (!Given.fork)
        std::fprintf(stderr, "instrbench_certify: %s\n",
                     OutsideTheContract(Board->runs, read).c_str());
}
#endif

// ---- placement ----

BoundedArena* TextArena;
BoundedArena* PatternArena;
BoundedArena* LongArena; // for the texts beyond 16 MiB, made once

struct Trial {
    const Case* c;
    std::string text; // TextOf(*c)
    Placement placement;
    int trap;
};

struct Outcome {
    std::optional<CheckedResult> result; // none: the harness refused the call
    bool changedBytes = false;           // the call wrote into its text or pattern
};

// Where the contract (as declared, not as a tightness probe draws it in) lets the routine
// read, for naming the byte of a read that is stopped.
PlacedRuns RunsOf(const ReadContract& contract, const PlacedCall& placed, std::size_t textLength,
                  std::size_t patternLength) {
    const auto at = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
    PlacedRuns runs;
    if (contract.patternCopyAfterText) {
        runs.copyAfterText = true;
        const std::uintptr_t copyZero = at(placed.pattern) + patternLength;
        runs.text = {at(placed.text), copyZero, copyZero + 1};
        return runs;
    }
    const std::uintptr_t textZero = at(placed.text) + textLength;
    runs.text = {at(placed.text), textZero,
                 textZero + 1 + ReadableAfterTextZero(contract, placed.text, textLength)};
    const std::uintptr_t patternZero = at(placed.pattern) + patternLength;
    runs.pattern = {at(placed.pattern), patternZero,
                    patternZero + 1 + ReadableAfterPatternZero(contract, patternLength)};
    return runs;
}

Outcome Run(const Subject& subject, const Trial& t) {
    BoundedArena& textArena =
        t.text.size() + t.c->pattern.size() + 256 > TextArena->Capacity() ? *LongArena : *TextArena;
    const std::string& pattern = t.c->pattern;
    const PlacedCall placed = PlaceForContract(
        subject.contract, textArena, *PatternArena, t.text, pattern, t.placement,
        [&](std::size_t n) { return TrapBytes(t.trap, pattern, n); },
        [&](std::size_t n) { return FrontBytes(t.trap, pattern, n); });
    Board->runs = RunsOf(subject.contract, placed, t.text.size(), pattern.size());
    const SearchCall call{placed.text, placed.pattern, static_cast<std::int32_t>(pattern.size()),
                          t.c->start,  t.c->mode,      nullptr};
    Outcome outcome{CallWithinContract(subject, call)};
    if (outcome.result) ++Board->calls;
    outcome.changedBytes = std::memcmp(placed.text, t.text.data(), t.text.size() + 1) != 0 ||
                           std::memcmp(placed.pattern, pattern.data(), pattern.size() + 1) != 0;
    return outcome;
}

std::string ReplayCommand(const Subject& subject, const std::string& check, const Where& w) {
    std::string command = Given.program + " " + subject.name + " --check=" + check;
    if (w.caseIndex >= 0) command += " --case=" + std::to_string(w.caseIndex);
    if (check != "differential") {
        if (w.textAlignment >= 0) command += " --text-align=" + std::to_string(w.textAlignment);
        if (w.patternAlignment >= 0)
            command += " --pattern-align=" + std::to_string(w.patternAlignment);
    } else {
        command += " --seed=" + std::to_string(Given.seed);
    }
    return command;
}

// The case, its placement and its bytes, for a mismatch or a fault.
std::string Describe(const Subject& subject, const std::string& check, const Case& c,
                     const Where& w) {
    const std::string text = TextOf(c);
    char line[400];
    std::snprintf(
        line, sizeof line,
        "        case %lld, %s: start %d, mode %d; text at +%d, %s at +%d, %s behind "
        "the zeros and in front, %s page\n",
        static_cast<long long>(w.caseIndex), c.label.c_str(), c.start, c.mode, w.textAlignment,
        subject.contract.patternCopyAfterText ? "the copy's gap" : "pattern", w.patternAlignment,
        w.trap >= 0 ? TrapName(w.trap) : "-", w.front ? "front" : "back");
    return line + ("        text (" + std::to_string(text.size()) + " bytes) " + Hex(text) +
                   "\n        pattern (" + std::to_string(c.pattern.size()) + " bytes) " +
                   Hex(c.pattern) + "\n        replay: " + ReplayCommand(subject, check, w) + "\n");
}

// Counts a result that is not the model's (or not the written-down answer) and notes the first
// few.
void Mismatch(const Subject& subject, const std::string& check, const Case& c, const Where& w,
              const std::string& what) {
    if (++Board->failures <= 3) Note("        " + what + "\n" + Describe(subject, check, c, w));
}

bool Wanted(int value, int wanted) {
    return wanted < 0 || value == wanted;
}

// One trial with the child's position recorded first, then its result held to the model.
void Try(const Subject& subject, const std::string& check, const Case& c, std::int64_t index,
         const Placement& placement, int trap) {
    const Where w{index, static_cast<int>(placement.textAlignment),
                  static_cast<int>(subject.contract.patternCopyAfterText
                                       ? placement.gap
                                       : placement.patternAlignment),
                  trap, placement.anchor == Anchor::Front};
    Board->where = w;
    Trial t{&c, TextOf(c), placement, trap};
    const Outcome outcome = Run(subject, t);
    const std::optional<CheckedResult>& r = outcome.result;
    if (!r) return;
    if (outcome.changedBytes)
        Mismatch(subject, check, c, w, "the call changed the bytes of its text or pattern");
    else if (r->got != r->expected)
        Mismatch(subject, check, c, w,
                 "got " + std::to_string(r->got) + ", the model says " +
                     std::to_string(r->expected));
    else if (c.hasAnswer && r->expected != c.answer)
        Mismatch(subject, check, c, w,
                 "routine and model both give " + std::to_string(r->got) +
                     ", the known answer is " + std::to_string(c.answer));
}

Placement At(std::size_t textAlignment, std::size_t patternAlignment, bool front,
             Shrink shrink = {}) {
    Placement p;
    p.textAlignment = textAlignment;
    p.patternAlignment = patternAlignment;
    p.gap = patternAlignment;
    p.anchor = front ? Anchor::Front : Anchor::Back;
    p.shrink = shrink;
    return p;
}

// ---- a run narrowed to a part of the certificate ----

// A case or an alignment given: each check line then says which of its cases and placements ran.
bool Selected() {
    return Given.caseIndex >= 0 || Given.textAlignment >= 0 || Given.patternAlignment >= 0;
}

// --check, a case or an alignment runs a part of the certificate, which certifies no routine. The
// seed, the rounds, the timeout and --no-fork leave every check to run.
bool Narrowed() {
    return !Given.check.empty() || Selected();
}

const char* CheckTitle(std::string_view check) {
    for (std::size_t i = 0; i < std::size(CheckNames); ++i)
        if (check == CheckNames[i]) return CheckTitles[i];
    return "?";
}

// The alignments given ("text +3, pattern +5"), empty where none is.
std::string GivenAlignments() {
    std::string text;
    if (Given.textAlignment >= 0) text = "text +" + std::to_string(Given.textAlignment);
    if (Given.patternAlignment >= 0)
        text += (text.empty() ? "" : ", ") + std::string("pattern +") +
                std::to_string(Given.patternAlignment);
    return text;
}

// The one alignment given, or `every` that a whole run takes.
std::string Among(int given, const char* every) {
    return given >= 0 ? std::to_string(given) : every;
}

// ---- the checks, each run in a child ----

void KnownAnswers(const Subject& subject) {
    const std::vector<Case> cases = KnownCases(subject);
    enum Kind { Program, Block, Long, Answer };
    auto kindOf = [](const Case& c) {
        return c.label.starts_with("program") ? Program
               : c.hasAnswer                  ? Answer
               : c.longLength > 0             ? Long
                                              : Block;
    };
    // Of each kind, the cases there are and those this run tried (all of them in a whole run).
    std::size_t there[4] = {}, tried[4] = {}, calls = 0;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const Kind kind = kindOf(c);
        ++there[kind];
        const std::size_t before = calls;
        if (Given.caseIndex >= 0 && static_cast<std::int64_t>(k) != Given.caseIndex) continue;
        if (c.longLength > 0) {
            const std::size_t a = (k * 5) % 16;
            if (!Wanted(static_cast<int>(a), Given.textAlignment) ||
                !Wanted(0, Given.patternAlignment))
                continue;
            Try(subject, "known", c, static_cast<std::int64_t>(k), At(a, 0, false), 0);
            ++calls;
            ++tried[kind];
            continue;
        }
        // An answer written out by hand holds with zeros behind the zeros: the gap before a
        // pattern's copy is searched like the text.
        const int trap = c.hasAnswer ? 2 : 0;
        for (std::size_t a = 0; a < 16; ++a) {
            const std::size_t b = (a * 7) % 16;
            if (!Wanted(static_cast<int>(a), Given.textAlignment) ||
                !Wanted(static_cast<int>(b), Given.patternAlignment))
                continue;
            for (bool front : {false, true}) {
                Try(subject, "known", c, static_cast<std::int64_t>(k), At(a, b, front), trap);
                ++calls;
            }
        }
        if (calls > before) ++tried[kind];
    }
    const bool length = subject.length != nullptr;
    std::string summary;
    if (Given.caseIndex >= 0) {
        // The one case, and which of the kinds it is.
        const Case& c = cases[static_cast<std::size_t>(Given.caseIndex)];
        const Kind kind = kindOf(c);
        const std::string n = std::to_string(there[kind]);
        const std::string of = kind == Program  ? "the program's 44 cases"
                               : kind == Answer ? "the entry's " + n + " answers"
                               : kind == Long   ? "the " + n + " beyond 64 KiB and 16 MiB"
                               : length         ? "the " + n + " short lengths"
                                                : "the " + n + " matches over a four-block trip";
        summary = "case " + std::to_string(Given.caseIndex) + " (one of " + of + ")";
    } else if (length) {
        summary = std::to_string(tried[Block]) + " short lengths, " + std::to_string(tried[Long]) +
                  " beyond 64 KiB and 16 MiB";
    } else {
        summary = std::to_string(tried[Program]) + " of the program's 44 cases, " +
                  std::to_string(tried[Block]) + " matches over a four-block trip, " +
                  std::to_string(tried[Long]) + " beyond 64 KiB and 16 MiB, " +
                  std::to_string(tried[Answer]) + " of the entry's answers";
    }
    if (!GivenAlignments().empty()) summary += ", at " + GivenAlignments();
    Summary(summary + ": " + std::to_string(calls) + " calls");
}

// A routine that prepares each pattern (a compiled database) is swept at pattern alignments 0,
// 5, 10 and 15 only: at all 16 its sweep alone takes 20 s here.
std::size_t PatternAlignmentStep(const Subject& subject) {
    return subject.routine != nullptr && subject.routine->prepare != nullptr ? 5 : 1;
}

// The exact-bound sweep, or with `shrink` one bound drawn in (a probe of the tightness check,
// which looks only for a fault).
void Sweep(const Subject& subject, Shrink shrink = {}) {
    const std::vector<Case> cases = SweepCases(subject);
    std::size_t calls = 0;
    const bool probe = shrink.bound != Bound::None;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        if (Given.caseIndex >= 0 && static_cast<std::int64_t>(k) != Given.caseIndex) continue;
        for (std::size_t a = 0; a < 16; ++a) {
            if (!Wanted(static_cast<int>(a), Given.textAlignment)) continue;
            for (std::size_t b = 0; b < 16; b += PatternAlignmentStep(subject)) {
                if (!Wanted(static_cast<int>(b), Given.patternAlignment)) continue;
                if (subject.length != nullptr && b > 0) break; // no pattern to place
                for (int trap = 0; trap < TrapKinds; ++trap) {
                    for (bool front : {false, true}) {
                        if (probe) {
                            Trial t{&cases[k], cases[k].text, At(a, b, front, shrink), trap};
                            Board->where = {static_cast<std::int64_t>(k), static_cast<int>(a),
                                            static_cast<int>(b), trap, front};
                            Run(subject, t);
                        } else {
                            Try(subject, "sweep", cases[k], static_cast<std::int64_t>(k),
                                At(a, b, front), trap);
                        }
                        ++calls;
                    }
                }
            }
        }
        if (Board->failures >= 20) break;
    }
    const int b = Given.patternAlignment;
    const std::string second =
        subject.length != nullptr               ? ""
        : subject.contract.patternCopyAfterText ? " x copy gap " + Among(b, "0..15")
        : PatternAlignmentStep(subject) > 1     ? " x pattern +" + Among(b, "0,5,10,15")
                                                : " x pattern +" + Among(b, "0..15");
    const std::string swept = Given.caseIndex >= 0 ? "case " + std::to_string(Given.caseIndex)
                                                   : std::to_string(cases.size()) + " cases";
    Summary(swept + " x text +" + Among(Given.textAlignment, "0..15") + second + " x " +
            std::to_string(TrapKinds) + " traps x back and front page: " + std::to_string(calls) +
            " calls");
}

void Differential(const Subject& subject) {
    // A routine that prepares each pattern (hyperscan compiles a database) gets a fifth of the
    // draws: 100000 take it 18 s under AddressSanitizer here.
    const bool prepares = subject.routine != nullptr && subject.routine->prepare != nullptr;
    std::int64_t first = 0,
                 last = prepares ? std::max<std::int64_t>(1, Given.rounds / 5) : Given.rounds;
    if (Given.caseIndex >= 0) first = Given.caseIndex, last = Given.caseIndex + 1;
    // The alignments, where given, pick the draws that have them.
    const bool picked = Given.textAlignment >= 0 || Given.patternAlignment >= 0;
    std::int64_t made = 0;
    for (std::int64_t r = first; r < last && Board->failures < 20; ++r) {
        const Draw d = DrawCase(subject, Given.seed, static_cast<std::uint64_t>(r));
        const std::size_t second =
            subject.contract.patternCopyAfterText ? d.gap : d.patternAlignment;
        if (!Wanted(static_cast<int>(d.textAlignment), Given.textAlignment) ||
            !Wanted(static_cast<int>(second), Given.patternAlignment))
            continue;
        Try(subject, "differential", d.c, r, At(d.textAlignment, second, d.front), d.trap);
        ++made;
    }
    const std::string seed = ", seed " + std::to_string(Given.seed);
    if (Given.caseIndex >= 0) {
        Summary("draw " + std::to_string(Given.caseIndex) + " at the exact bounds" + seed);
        return;
    }
    Summary((picked ? std::to_string(made) + " of " : std::string()) +
            std::to_string(last - first) + " draws at the exact bounds" +
            (picked ? " (those at " + GivenAlignments() + ")" : "") + seed);
}

void EmptyPattern(const Subject& subject) {
    if (subject.length != nullptr) {
        Board->skipped = true;
        Summary("not a search: a length count takes no pattern");
        return;
    }
    if (!Admits(subject.contract, 0)) {
        // Handed bytes no one may read, the harness must turn the call away untouched.
        static char* noAccess =
            static_cast<char*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        Board->where = {};
        Board->runs = {};
        const SearchCall call{noAccess, noAccess, 0, 1, 0, nullptr};
        ++Board->calls; // the call the harness is asked to make, and must refuse
        if (CallWithinContract(subject, call)) {
            ++Board->failures;
            Note("        the harness called it with a pattern length its contract refuses\n");
        }
        Summary("refused by the list (pattern lengths " +
                std::to_string(subject.contract.minPatternLength) + " to " +
                std::to_string(subject.contract.maxPatternLength) + "), never called");
        return;
    }
    const std::vector<Case> cases = EmptyPatternCases();
    std::size_t calls = 0;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        if (Given.caseIndex >= 0 && static_cast<std::int64_t>(k) != Given.caseIndex) continue;
        for (std::size_t a = 0; a < 16; ++a)
            for (std::size_t b = 0; b < 16; b += 5)
                for (bool front : {false, true}) {
                    if (!Wanted(static_cast<int>(a), Given.textAlignment) ||
                        !Wanted(static_cast<int>(b), Given.patternAlignment))
                        continue;
                    Try(subject, "empty", cases[k], static_cast<std::int64_t>(k), At(a, b, front),
                        static_cast<int>(k % TrapKinds));
                    ++calls;
                }
    }
    Summary("admitted: " +
            (Given.caseIndex >= 0 ? "case " + std::to_string(Given.caseIndex)
                                  : std::to_string(cases.size()) + " texts, starts and modes") +
            " x text +" + Among(Given.textAlignment, "0..15") + " x pattern +" +
            Among(Given.patternAlignment, "0,5,10,15") +
            " x back and front page: " + std::to_string(calls) + " calls");
}

// The stage families the entry names, each case at every text alignment (the drawn texts and
// those beyond 64 KiB at two, a sweep's drawn texts and those beyond 16 MiB at one), the
// pattern's alignment, the trap and the page varied with them.
void Stages(const Subject& subject) {
    const std::span<const StageFamily> families = StageFamilies(subject);
    const std::vector<Case> cases = StageCases(subject);
    std::vector<std::size_t> perFamily(families.size(), 0), triedPerFamily(families.size(), 0);
    for (const Case& c : cases)
        ++perFamily[static_cast<std::size_t>(c.family)];
    std::size_t calls = 0;
    // What a narrowed run tried: the text alignments and the pages.
    bool triedAlignment[16] = {}, triedPage[2] = {};
    for (std::size_t k = 0; k < cases.size() && Board->failures < 20; ++k) {
        const Case& c = cases[k];
        if (Given.caseIndex >= 0 && static_cast<std::int64_t>(k) != Given.caseIndex) continue;
        const std::size_t before = calls;
        for (std::size_t a = 0; a < 16; ++a) {
            if ((c.longLength > 0 || c.drawnSeed != 0) && a != (k * 5) % 16 &&
                (c.longLength > (std::size_t{1} << 24) || c.sweep || a != (k * 5 + 9) % 16))
                continue;
            const std::size_t b = (a * 7 + k) % 16;
            if (!Wanted(static_cast<int>(a), Given.textAlignment) ||
                !Wanted(static_cast<int>(b), Given.patternAlignment))
                continue;
            // A long text against the front page only: behind, libc's memcmp in the model
            // takes a slow path on every position whose 32-byte load meets the pattern's page
            // (3 s for a 16 MiB text here). The sweep holds the bounds behind.
            const bool front = c.longLength > 0 || (a + k) % 2 == 1;
            Try(subject, "stages", c, static_cast<std::int64_t>(k), At(a, b, front),
                static_cast<int>((a + k) % TrapKinds));
            ++calls;
            triedAlignment[a] = triedPage[front] = true;
        }
        if (calls > before) ++triedPerFamily[static_cast<std::size_t>(c.family)];
    }
    std::string summary;
    if (!Selected()) {
        for (std::size_t f = 0; f < families.size(); ++f)
            summary += (f == 0 ? "" : ", ") + std::to_string(perFamily[f]) + " " +
                       StageFamilyName(families[f]);
        Summary(summary +
                " x text +0..15 x back and front page (drawn texts at 2 alignments, a sweep's at "
                "1; beyond 64 KiB at 2, beyond 16 MiB at 1, front only): " +
                std::to_string(calls) + " calls");
        return;
    }
    // Narrowed: the cases, alignments and pages that ran.
    if (Given.caseIndex >= 0) {
        const Case& c = cases[static_cast<std::size_t>(Given.caseIndex)];
        summary = "case " + std::to_string(Given.caseIndex) + " (" +
                  StageFamilyName(families[static_cast<std::size_t>(c.family)]) + ")";
    } else {
        for (std::size_t f = 0; f < families.size(); ++f)
            summary += (f == 0 ? "" : ", ") + std::to_string(triedPerFamily[f]) + " " +
                       StageFamilyName(families[f]);
    }
    std::string alignments;
    if (std::all_of(std::begin(triedAlignment), std::end(triedAlignment),
                    [](bool tried) { return tried; })) {
        alignments = "0..15";
    } else {
        for (std::size_t a = 0; a < 16; ++a) {
            if (!triedAlignment[a]) continue;
            if (!alignments.empty()) alignments += ',';
            alignments += std::to_string(a);
        }
    }
    const char* pages = triedPage[0] && triedPage[1] ? "back and front page"
                        : triedPage[0]               ? "back page"
                                                     : "front page";
    Summary(summary + " x text +" + alignments +
            (Given.patternAlignment >= 0 ? " x pattern +" + std::to_string(Given.patternAlignment)
                                         : std::string()) +
            " x " + pages + ": " + std::to_string(calls) + " calls");
}

// ---- children ----

struct ChildEnd {
    bool finished;     // the check ran to its end
    std::string cause; // otherwise: the signal, the sanitizer's summary or the timeout
    double seconds;
};

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV (a read of a no-access page)";
    case SIGBUS:
        return "SIGBUS";
    case SIGABRT:
        return "SIGABRT";
    case SIGALRM:
        return "a timeout";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    default:
        return strsignal(signal);
    }
}

// The first line of a sanitizer's report that says what it saw.
std::string SanitizerLine(std::FILE* log) {
    std::rewind(log);
    char line[1024];
    std::string found;
    while (std::fgets(line, sizeof line, log)) {
        std::string l(line);
        if (l.find("ERROR: AddressSanitizer") != std::string::npos ||
            l.find("runtime error") != std::string::npos) {
            found = l;
            break;
        }
        if (found.empty() && l.find("SUMMARY") != std::string::npos) found = l;
    }
    while (!found.empty() && (found.back() == '\n' || found.back() == '\r'))
        found.pop_back();
    return found;
}

// What a selector narrows a check to, for the --no-fork line and a check that made no call.
std::string Selection() {
    std::string text;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (Given.caseIndex >= 0) add("case " + std::to_string(Given.caseIndex));
    if (!GivenAlignments().empty()) add(GivenAlignments());
    return text.empty() ? "every case and alignment" : text;
}

// Ends a child with its parent: a certificate stopped (a test's timeout, ^C) leaves no check
// running.
void DieWithParent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
}

// `what` names the check for the line printed before it runs in this process (--no-fork).
ChildEnd InChild(const std::function<void()>& body, bool quiet, const std::string& what) {
    *Board = Shared{};
    const auto begin = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    };
    if (!Given.fork) {
        // A fault ends the process here: say first what it is running.
        std::printf("        --no-fork: %s, %s, in this process\n", what.c_str(),
                    Selection().c_str());
        std::fflush(stdout);
        CatchFaults();
        body();
        Board->finished = true;
        return {true, "", elapsed()};
    }
    std::FILE* log = std::tmpfile();
    std::fflush(stdout);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        DieWithParent(parent);
        if (log) dup2(fileno(log), STDERR_FILENO);
        CatchFaults();
        alarm(Given.timeout);
        body();
        Board->finished = true;
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ChildEnd end{Board->finished, "", elapsed()};
    if (!end.finished) {
        if (WIFSIGNALED(status))
            end.cause = SignalName(WTERMSIG(status));
        else
            end.cause = "exit " + std::to_string(WEXITSTATUS(status));
        if (Board->stopped.kind[0] != 0) {
            end.cause = "AddressSanitizer (a " + std::to_string(Board->stopped.size) + "-byte " +
                        (Board->stopped.write ? "write" : "read") +
                        " of poisoned bytes: " + Board->stopped.kind + ")";
        } else if (log && !quiet) {
            const std::string line = SanitizerLine(log);
            if (!line.empty()) end.cause += ": " + line;
        }
    }
    if (log) std::fclose(log);
    return end;
}

enum class Status { Pass, Fail, Skip };

// What the current routine's checks came to.
struct Verdict {
    bool failed = false;
    bool checked = false; // a check made calls and passed, or failed
};
Verdict Current;

void Line(Status status, const char* check, const std::string& text, double seconds) {
    const char* word = status == Status::Pass ? "PASS" : status == Status::Fail ? "FAIL" : "SKIP";
    std::printf("  %s  %-14s %s (%.2f s)\n", word, check, text.c_str(), seconds);
    if (status == Status::Fail) Current.failed = true;
    if (status != Status::Skip) Current.checked = true;
}

// Rebuilds the case a child stopped on, from its number.
std::optional<Case> CaseAt(const Subject& subject, const std::string& check, std::int64_t k) {
    if (k < 0) return std::nullopt;
    std::vector<Case> cases;
    if (check == "known") cases = KnownCases(subject);
    if (check == "sweep" || check == "tightness") cases = SweepCases(subject);
    if (check == "empty") cases = EmptyPatternCases();
    if (check == "stages") cases = StageCases(subject);
    if (check == "differential")
        return DrawCase(subject, Given.seed, static_cast<std::uint64_t>(k)).c;
    if (k >= static_cast<std::int64_t>(cases.size())) return std::nullopt;
    return cases[static_cast<std::size_t>(k)];
}

// The cases a check numbers for `--case`, or -1 where any number is one (the differential's
// rounds) or the check takes none.
std::int64_t CaseCount(const Subject& subject, const std::string& check) {
    if (check == "known") return static_cast<std::int64_t>(KnownCases(subject).size());
    if (check == "sweep" || check == "tightness")
        return static_cast<std::int64_t>(SweepCases(subject).size());
    if (check == "empty" && subject.length == nullptr && Admits(subject.contract, 0))
        return static_cast<std::int64_t>(EmptyPatternCases().size());
    if (check == "stages") return static_cast<std::int64_t>(StageCases(subject).size());
    return -1;
}

const char* const NothingChecked = "nothing checked: no call matches ";

void RunCheck(const Subject& subject, const char* check, const char* title,
              const std::function<void()>& body) {
    const ChildEnd end = InChild(body, false, std::string("the ") + title + " of " + subject.name);
    if (end.finished) {
        if (Board->skipped) {
            Line(Status::Skip, title, Board->summary, end.seconds);
            return;
        }
        if (Board->calls == 0) {
            Line(Status::Fail, title, NothingChecked + Selection(), end.seconds);
            return;
        }
        const bool pass = Board->failures == 0;
        std::string text = Board->summary;
        if (!pass) text += "; " + std::to_string(Board->failures) + " wrong";
        Line(pass ? Status::Pass : Status::Fail, title, text, end.seconds);
        std::fputs(Board->details, stdout);
        return;
    }
    const Where w = Board->where;
    Line(Status::Fail, title, "stopped by " + end.cause + " in " + subject.name, end.seconds);
    const std::string outside = OutsideTheContract(Board->runs, Board->stopped);
    if (!outside.empty()) std::printf("        %s\n", outside.c_str());
    std::fputs(Board->details, stdout);
    if (const std::optional<Case> c = CaseAt(subject, check, w.caseIndex))
        std::fputs(Describe(subject, check, *c, w).c_str(), stdout);
}

// ---- tightness ----

struct DeclaredBound {
    const char* name;
    Bound bound;
    std::int32_t value;
};

std::vector<DeclaredBound> DeclaredBounds(const ReadContract& c) {
    std::vector<DeclaredBound> bounds;
    if (c.patternCopyAfterText) return {{"the copy's zero", Bound::PatternCopy, 1}};
    if (c.textHead > 0) bounds.push_back({"textHead", Bound::TextHead, c.textHead});
    if (c.textBlock > 0) bounds.push_back({"textBlock", Bound::TextBlock, c.textBlock});
    if (c.pastTextZero > 0) bounds.push_back({"pastTextZero", Bound::PastTextZero, c.pastTextZero});
    if (c.patternHead > 0) bounds.push_back({"patternHead", Bound::PatternHead, c.patternHead});
    if (c.pastPatternZero > 0)
        bounds.push_back({"pastPatternZero", Bound::PastPatternZero, c.pastPatternZero});
    return bounds;
}

// Each declared bound drawn in by 1, 2, ... bytes, the sweep run on each until one faults: a
// fault at 1 shows the bound reached; a first fault at k + 1 leaves k bytes that no input read.
// Without AddressSanitizer only a page can fault, and a page stands at 16-byte boundaries: the
// sweep's lengths and alignments put every other bound's end on one somewhere, but not the
// block's.
void Tightness(const Subject& subject) {
    const auto begin = std::chrono::steady_clock::now();
    const std::vector<DeclaredBound> bounds = DeclaredBounds(subject.contract);
    std::string text, details;
    bool pass = true, nothing = false;
    const std::vector<Case> cases = SweepCases(subject);
    for (const DeclaredBound& b : bounds) {
        if (!text.empty()) text += ", ";
        text += b.name + std::string(" ") + std::to_string(b.value);
        if (b.bound == Bound::TextBlock && !INSTRBENCH_ASAN) {
            // The zero's block less a byte still holds the zero, so its end lies inside that
            // block, where no page can stand.
            text += BuildMode == Mode::WithSibling
                        ? " not measured here (no page inside a block; see AddressSanitizer's)"
                        : " not measured (needs AddressSanitizer)";
            continue;
        }
        std::vector<std::int32_t> steps;
        for (std::int32_t s = 1; s <= std::min(b.value, 16); ++s)
            steps.push_back(s);
        std::int32_t faultAt = 0;
        Where where;
        for (std::int32_t s : steps) {
            const ChildEnd end = InChild(
                [&] {
                    Sweep(subject, Shrink{b.bound, s});
                },
                true,
                "the tightness probe of " + std::string(subject.name) + ", " + b.name + " less " +
                    std::to_string(s) + " (a fault is what it looks for)");
            if (!end.finished) {
                faultAt = s;
                where = Board->where;
                break;
            }
            if (Board->calls == 0) {
                nothing = true;
                break;
            }
        }
        if (nothing) break;
        if (faultAt > 0 && where.caseIndex >= 0 &&
            where.caseIndex < static_cast<std::int64_t>(cases.size())) {
            char line[300];
            std::snprintf(line, sizeof line,
                          "        %s %d less %d: the first fault on case %lld (%s), text +%d, "
                          "%s +%d, %s page\n",
                          b.name, b.value, faultAt, static_cast<long long>(where.caseIndex),
                          cases[static_cast<std::size_t>(where.caseIndex)].label.c_str(),
                          where.textAlignment,
                          subject.contract.patternCopyAfterText ? "copy gap" : "pattern",
                          where.patternAlignment, where.front ? "front" : "back");
            details += line;
        }
        if (faultAt == 1) {
            text += " reached";
        } else if (faultAt > 0) {
            text += " loose: " + std::to_string(faultAt - 1) + " bytes never read";
            pass = false;
        } else {
            text +=
                " loose: never reached (" + std::to_string(steps.back()) + " bytes less, no fault)";
            pass = false;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (nothing) {
        Line(Status::Fail, "tightness", NothingChecked + Selection(), seconds);
        return;
    }
    if (bounds.empty()) {
        Line(Status::Skip, "tightness", "nothing past either zero: no bound to draw in", seconds);
        return;
    }
    // Drawn in on the sweep as narrowed, so a bound reached or loose is so on those calls only.
    if (Selected()) text = "on the sweep's " + Selection() + " only: " + text;
    Line(pass ? Status::Pass : Status::Fail, "tightness", text, seconds);
    std::fputs(details.c_str(), stdout);
    if (!pass)
        std::printf("        replay: %s %s --check=tightness\n", Given.program.c_str(),
                    subject.name);
}

// ---- the AddressSanitizer build beside this one ----

// The same certificate of one routine, run by the AddressSanitizer build with this run's
// options (and seed), as a process of its own; its lines are printed under this build's.
struct SiblingRun {
    pid_t pid = -1;
    std::FILE* out = nullptr; // its lines, while it runs beside this build's checks
};

std::vector<std::string> SiblingArguments(const Subject& subject) {
    std::vector<std::string> args = {SiblingPath, subject.name, "--as-sibling",
                                     "--seed=" + std::to_string(Given.seed)};
    if (!Given.check.empty()) args.push_back("--check=" + Given.check);
    if (Given.caseIndex >= 0) args.push_back("--case=" + std::to_string(Given.caseIndex));
    if (Given.textAlignment >= 0)
        args.push_back("--text-align=" + std::to_string(Given.textAlignment));
    if (Given.patternAlignment >= 0)
        args.push_back("--pattern-align=" + std::to_string(Given.patternAlignment));
    args.push_back("--rounds=" + std::to_string(Given.rounds));
    args.push_back("--timeout=" + std::to_string(Given.timeout));
    if (!Given.fork) args.push_back("--no-fork");
    return args;
}

// Starts it; with `out` its standard output goes there, else to this one's.
SiblingRun StartSibling(const Subject& subject, std::FILE* out) {
    const std::vector<std::string> args = SiblingArguments(subject);
    std::fflush(stdout);
    const pid_t parent = getpid();
    SiblingRun run{fork(), out};
    if (run.pid == 0) {
        DieWithParent(parent);
        if (out) dup2(fileno(out), STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(SiblingPath.c_str(), argv.data());
        std::fprintf(stderr, "instrbench_certify: cannot run %s: %s\n", SiblingPath.c_str(),
                     std::strerror(errno));
        _exit(127);
    }
    return run;
}

// Waits for it, prints its lines, and counts its verdict into the routine's.
void FinishSibling(SiblingRun& run) {
    const auto begin = std::chrono::steady_clock::now();
    int status = 0;
    if (run.pid < 0 || waitpid(run.pid, &status, 0) != run.pid) {
        Line(Status::Fail, "AddressSanitizer", "its build could not be started", 0);
        return;
    }
    if (run.out) {
        std::fflush(stdout);
        std::rewind(run.out);
        char buffer[8192];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, run.out)) > 0)
            std::fwrite(buffer, 1, n, stdout);
        std::fclose(run.out);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        Current.checked = true;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 1) {
        Current.failed = true; // its FAIL lines say why
    } else {
        Line(Status::Fail, "AddressSanitizer",
             "its build ended with " +
                 (WIFSIGNALED(status) ? std::string(SignalName(WTERMSIG(status)))
                                      : "code " + std::to_string(WEXITSTATUS(status))) +
                 " before its checks' verdict",
             seconds);
    }
}

// ---- the command ----

std::string ContractText(const ReadContract& c) {
    std::string text;
    auto add = [&](const char* name, std::int32_t value) {
        if (value == 0) return;
        text += (text.empty() ? "" : ", ") + std::string(name) + " " + std::to_string(value);
    };
    add("textHead", c.textHead);
    add("textBlock", c.textBlock);
    add("pastTextZero", c.pastTextZero);
    add("patternHead", c.patternHead);
    add("pastPatternZero", c.pastPatternZero);
    if (c.patternCopyAfterText) text += (text.empty() ? "" : ", ") + std::string("copy after text");
    if (text.empty()) text = "nothing past either zero";
    return text + "; pattern lengths " + std::to_string(c.minPatternLength) + " to " +
           std::to_string(c.maxPatternLength);
}

// Every chosen check of one routine, here and, beside this build, in the AddressSanitizer one
// (started first, so the two run at once); true when the routine is certified.
bool Certify(const Subject& subject) {
    Current = {};
    const bool sibling = BuildMode == Mode::WithSibling && !Given.asSibling;
    if (!Given.asSibling)
        std::printf("%s (%s)\n", subject.name, ContractText(subject.contract).c_str());
    SiblingRun beside;
    if (sibling) {
        if (Given.fork) beside = StartSibling(subject, std::tmpfile());
        std::printf("  on this build's machine code:\n");
    }
    auto wanted = [](const char* check) { return Given.check.empty() || Given.check == check; };
    if (wanted("known"))
        RunCheck(subject, "known", CheckTitle("known"), [&] { KnownAnswers(subject); });
    if (wanted("sweep")) RunCheck(subject, "sweep", CheckTitle("sweep"), [&] { Sweep(subject); });
    if (wanted("tightness")) Tightness(subject);
    if (wanted("differential"))
        RunCheck(subject, "differential", CheckTitle("differential"),
                 [&] { Differential(subject); });
    if (wanted("empty"))
        RunCheck(subject, "empty", CheckTitle("empty"), [&] { EmptyPattern(subject); });
    // Only for an entry that names stage families (RoutineEntry::stages); asked for by name on
    // one that names none, it checks nothing, and says so.
    if (wanted("stages") && !StageFamilies(subject).empty())
        RunCheck(subject, "stages", CheckTitle("stages"), [&] { Stages(subject); });
    else if (Given.check == "stages")
        Line(Status::Fail, "stages", "nothing checked: the entry names no stage families", 0);
    if (sibling) {
        std::printf("  under AddressSanitizer (%s):\n", SiblingPath.c_str());
        if (!Given.fork) beside = StartSibling(subject, nullptr);
        FinishSibling(beside);
    }
    if (!Current.failed && !Current.checked)
        Line(Status::Fail, "every check", "nothing checked: each check chosen was skipped", 0);
    std::fflush(stdout);
    return !Current.failed;
}

const char* CompilerName() {
#if defined(__clang__)
    return "clang " __clang_version__;
#elif defined(__GNUC__)
    return "gcc " __VERSION__;
#else
    return "an unknown compiler";
#endif
}

// The folder this program was run from, as it was named (so a replay command reads as the
// command that ran), or as the system names it.
[[maybe_unused]] std::string ProgramFolder(const std::string& program) {
    const std::size_t slash = program.rfind('/');
    if (slash != std::string::npos) return program.substr(0, slash);
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    const std::string self(path, static_cast<std::size_t>(n));
    return self.substr(0, self.rfind('/'));
}

int Refuse(const std::string& problem) {
    const std::string usage = UsageText();
    std::fprintf(stderr, "instrbench_certify: %s\n%s(--help: what each option does)\n",
                 problem.c_str(), usage.substr(0, usage.find('\n') + 1).c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string problem;
    if (!ParseOptions(argc, argv, Given, problem)) return Refuse(problem);
    if (Given.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    const std::vector<Subject> subjects = AllSubjects();
    std::string list;
    for (const Subject& s : subjects)
        list += std::string(list.empty() ? "" : ", ") + s.name;
    std::vector<const Subject*> chosen;
    for (const Subject& s : subjects) {
        bool named = Given.names.empty();
        for (const std::string& name : Given.names)
            named = named || name == s.name;
        if (named) chosen.push_back(&s);
    }
    for (const std::string& name : Given.names) {
        bool known = false;
        for (const Subject& s : subjects)
            known = known || name == s.name;
        if (!known) return Refuse("no routine named '" + name + "' in the list: " + list);
    }
    // A case number is one of the check's cases for every routine chosen, or nothing is run.
    if (Given.caseIndex >= 0) {
        for (const Subject* s : chosen) {
            const std::int64_t count = CaseCount(*s, Given.check);
            if (count >= 0 && Given.caseIndex >= count)
                return Refuse("--case=" + std::to_string(Given.caseIndex) + ": the " + Given.check +
                              " check of " + s->name + " has " + std::to_string(count) +
                              " cases, 0 to " + std::to_string(count - 1));
        }
    }
    if (BuildMode == Mode::WithSibling && !Given.asSibling) {
#if defined(INSTRBENCH_CERTIFY_SIBLING)
        SiblingPath = ProgramFolder(Given.program) + "/" + INSTRBENCH_CERTIFY_SIBLING;
#endif
        if (access(SiblingPath.c_str(), X_OK) != 0) {
            std::fprintf(stderr,
                         "instrbench_certify: the AddressSanitizer build beside this one is "
                         "missing (%s): build the target instrbench_certify, which makes it\n",
                         SiblingPath.c_str());
            return 2;
        }
    }

    Board = static_cast<Shared*>(
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    TextArena = new BoundedArena(1 << 13);
    PatternArena = new BoundedArena(1 << 13);
    LongArena = new BoundedArena((std::size_t{1} << 24) + (1 << 16));
#if INSTRBENCH_ASAN
    __sanitizer_set_death_callback(RecordSanitizerReport);
#endif

    if (!Given.asSibling) {
        std::string how;
        if (BuildMode == Mode::WithSibling)
            how = "every check on this build's machine code, then under AddressSanitizer (" +
                  SiblingPath + ")";
        else if (BuildMode == Mode::Sanitizer)
            how = "every check under AddressSanitizer, on this build's instrumented code";
        else
            how = std::string("every check on this build's machine code only, without "
                              "AddressSanitizer (") +
                  NoSiblingReason + ")";
        std::printf("instrbench_certify: %s, seed %u; %s\n", CompilerName(), Given.seed,
                    how.c_str());
    }
    const auto begin = std::chrono::steady_clock::now();
    std::vector<std::string> failed;
    for (const Subject* subject : chosen)
        if (!Certify(*subject)) failed.push_back(subject->name);
    if (Given.asSibling) return failed.empty() ? 0 : 1;

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const int count = static_cast<int>(chosen.size());
    // What a narrowed run was asked for: "sweep, case 0, text +3".
    std::string asked = Given.check.empty() ? "every check" : CheckTitle(Given.check);
    if (Selected()) asked += ", " + Selection();
    if (failed.empty()) {
        std::string what;
        if (BuildMode == Mode::WithSibling)
            what = "on the machine code and under AddressSanitizer";
        else if (BuildMode == Mode::Sanitizer)
            what = "under AddressSanitizer only: byte-exact bounds on this build's instrumented "
                   "code, not on a release build's machine code";
        else
            what = std::string("machine code only: no AddressSanitizer build beside it (") +
                   NoSiblingReason +
                   "), so a read inside an aligned 16-byte block past a bound is not seen";
        if (!Narrowed()) {
            std::printf("PASS: %d of %d routines certified in %.1f s, %s\n", count, count, seconds,
                        what.c_str());
            return 0;
        }
        std::printf("PASS: %d of %d routines passed the checks asked for (%s) in %.1f s, %s; only "
                    "a part of the certificate ran, so no routine is certified by it\n",
                    count, count, asked.c_str(), seconds, what.c_str());
        return 0;
    }
    std::string names;
    for (const std::string& name : failed)
        names += (names.empty() ? "" : ", ") + name;
    const std::string which = Narrowed() ? " the checks asked for (" + asked + ")" : "";
    std::printf("%d of %d routines FAILED%s in %.1f s: %s (see FAIL above)\n",
                static_cast<int>(failed.size()), count, which.c_str(), seconds, names.c_str());
    return 1;
}
