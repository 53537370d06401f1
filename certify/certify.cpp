// instrbench_certify: the certificate of one routine of the list, or of all of them. For each
// routine, one line per check: known answers, the exact-bound sweep, the contract's tightness, a
// randomised run against the model, the empty pattern, the entry's stage families. Each check
// runs in a child process, so a fault (a read past a page, an AddressSanitizer report, a hang)
// ends the check, not the run, and is reported with the case, the alignments, the bytes in hex
// and the command that replays it. Linux only: the guards are no-access pages.
#include "certify/cases.hpp"
#include "guard/bounded_arena.hpp"
#include "guard/contract_placement.hpp"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#if INSTRBENCH_ASAN
// The certificate names the case itself; the children need no symbolised stack.
extern "C" const char* __asan_default_options() {
    return "symbolize=0:detect_leaks=0";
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
    bool finished = false;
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

// ---- options ----

struct Options {
    const char* program = "instrbench_certify";
    std::vector<std::string> names;
    std::string check;           // empty: every check
    std::int64_t caseIndex = -1; // with --check: one case (a round, for the differential)
    int textAlignment = -1, patternAlignment = -1;
    std::uint32_t seed = 0;
    std::int64_t rounds = 100000;
    bool fork = true;
    unsigned timeout = 120; // a check takes 25 s at most here, under AddressSanitizer
};

Options Given;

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

Outcome Run(const Subject& subject, const Trial& t) {
    BoundedArena& textArena =
        t.text.size() + t.c->pattern.size() + 256 > TextArena->Capacity() ? *LongArena : *TextArena;
    const std::string& pattern = t.c->pattern;
    const PlacedCall placed = PlaceForContract(
        subject.contract, textArena, *PatternArena, t.text, pattern, t.placement,
        [&](std::size_t n) { return TrapBytes(t.trap, pattern, n); },
        [&](std::size_t n) { return FrontBytes(t.trap, pattern, n); });
    const SearchCall call{placed.text, placed.pattern, static_cast<std::int32_t>(pattern.size()),
                          t.c->start,  t.c->mode,      nullptr};
    Outcome outcome{CallWithinContract(subject, call)};
    outcome.changedBytes = std::memcmp(placed.text, t.text.data(), t.text.size() + 1) != 0 ||
                           std::memcmp(placed.pattern, pattern.data(), pattern.size() + 1) != 0;
    return outcome;
}

std::string ReplayCommand(const Subject& subject, const std::string& check, const Where& w) {
    std::string command = std::string(Given.program) + " " + subject.name + " --check=" + check;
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

// ---- the checks, each run in a child ----

void KnownAnswers(const Subject& subject) {
    const std::vector<Case> cases = KnownCases(subject);
    std::size_t program = 0, block = 0, longOnes = 0, answers = 0, calls = 0;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        if (c.label.starts_with("program"))
            ++program;
        else if (c.hasAnswer)
            ++answers;
        else if (c.longLength > 0)
            ++longOnes;
        else
            ++block;
        if (Given.caseIndex >= 0 && static_cast<std::int64_t>(k) != Given.caseIndex) continue;
        if (c.longLength > 0) {
            const std::size_t a = (k * 5) % 16;
            if (!Wanted(static_cast<int>(a), Given.textAlignment)) continue;
            Try(subject, "known", c, static_cast<std::int64_t>(k), At(a, 0, false), 0);
            ++calls;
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
    }
    std::string summary;
    if (subject.length != nullptr) {
        summary = std::to_string(block) + " short lengths, " + std::to_string(longOnes) +
                  " beyond 64 KiB and 16 MiB";
    } else {
        summary = std::to_string(program) + " of the program's 44 cases, " + std::to_string(block) +
                  " matches over a four-block trip, " + std::to_string(longOnes) +
                  " beyond 64 KiB and 16 MiB, " + std::to_string(answers) +
                  " of the entry's answers";
    }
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
    const char* second = subject.length != nullptr               ? ""
                         : subject.contract.patternCopyAfterText ? " x copy gap 0..15"
                         : PatternAlignmentStep(subject) > 1     ? " x pattern +0,5,10,15"
                                                                 : " x pattern +0..15";
    Summary(std::to_string(cases.size()) + " cases x text +0..15" + second + " x " +
            std::to_string(TrapKinds) + " traps x back and front page: " + std::to_string(calls) +
            " calls");
}

void Differential(const Subject& subject) {
    // A routine that prepares each pattern (hyperscan compiles a database) gets a fifth of the
    // draws: 100000 take it 18 s under AddressSanitizer here.
    const bool prepares = subject.routine != nullptr && subject.routine->prepare != nullptr;
    std::int64_t first = 0, last = prepares ? Given.rounds / 5 : Given.rounds;
    if (Given.caseIndex >= 0) first = Given.caseIndex, last = Given.caseIndex + 1;
    for (std::int64_t r = first; r < last && Board->failures < 20; ++r) {
        const Draw d = DrawCase(subject, Given.seed, static_cast<std::uint64_t>(r));
        Try(subject, "differential", d.c, r,
            At(d.textAlignment, subject.contract.patternCopyAfterText ? d.gap : d.patternAlignment,
               d.front),
            d.trap);
    }
    Summary(std::to_string(last - first) + " draws at the exact bounds, seed " +
            std::to_string(Given.seed));
}

void EmptyPattern(const Subject& subject) {
    if (subject.length != nullptr) {
        Summary("not a search: no pattern");
        return;
    }
    if (!Admits(subject.contract, 0)) {
        // Handed bytes no one may read, the harness must turn the call away untouched.
        static char* noAccess =
            static_cast<char*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        Board->where = {};
        const SearchCall call{noAccess, noAccess, 0, 1, 0, nullptr};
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
    Summary("admitted: " + std::to_string(cases.size()) +
            " texts, starts and modes x text +0..15 x pattern +0,5,10,15 x back and front page: " +
            std::to_string(calls) + " calls");
}

// The stage families the entry names, each case at every text alignment (those beyond 64 KiB
// at two, beyond 16 MiB at one), the pattern's alignment, the trap and the page varied with
// them.
void Stages(const Subject& subject) {
    const std::span<const StageFamily> families = StageFamilies(subject);
    const std::vector<Case> cases = StageCases(subject);
    std::vector<std::size_t> perFamily(families.size(), 0);
    for (const Case& c : cases)
        ++perFamily[static_cast<std::size_t>(c.family)];
    std::size_t calls = 0;
    for (std::size_t k = 0; k < cases.size() && Board->failures < 20; ++k) {
        const Case& c = cases[k];
        if (Given.caseIndex >= 0 && static_cast<std::int64_t>(k) != Given.caseIndex) continue;
        for (std::size_t a = 0; a < 16; ++a) {
            if (c.longLength > 0 && a != (k * 5) % 16 &&
                (c.longLength > (std::size_t{1} << 24) || a != (k * 5 + 9) % 16))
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
        }
    }
    std::string summary;
    for (std::size_t f = 0; f < families.size(); ++f)
        summary += (f == 0 ? "" : ", ") + std::to_string(perFamily[f]) + " " +
                   StageFamilyName(families[f]);
    Summary(summary +
            " x text +0..15 x back and front page (beyond 64 KiB at 2 alignments, beyond 16 MiB "
            "at 1, front only): " +
            std::to_string(calls) + " calls");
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

ChildEnd InChild(const std::function<void()>& body, bool quiet) {
    *Board = Shared{};
    const auto begin = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    };
    if (!Given.fork) {
        body();
        Board->finished = true;
        return {true, "", elapsed()};
    }
    std::FILE* log = std::tmpfile();
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        if (log) dup2(fileno(log), STDERR_FILENO);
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
        if (log && !quiet) {
            const std::string line = SanitizerLine(log);
            if (!line.empty()) end.cause += ": " + line;
        }
    }
    if (log) std::fclose(log);
    return end;
}

bool AllPassed = true;

void Line(bool pass, const char* check, const std::string& text, double seconds) {
    std::printf("  %s  %-14s %s (%.2f s)\n", pass ? "PASS" : "FAIL", check, text.c_str(), seconds);
    if (!pass) AllPassed = false;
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

void RunCheck(const Subject& subject, const char* check, const char* title,
              const std::function<void()>& body) {
    const ChildEnd end = InChild(body, false);
    if (end.finished) {
        const bool pass = Board->failures == 0;
        std::string text = Board->summary;
        if (!pass) text += "; " + std::to_string(Board->failures) + " wrong";
        Line(pass, title, text, end.seconds);
        std::fputs(Board->details, stdout);
        return;
    }
    const Where w = Board->where;
    Line(false, title, "stopped by " + end.cause + " in " + subject.name, end.seconds);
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
    bool pass = true;
    const std::vector<Case> cases = SweepCases(subject);
    for (const DeclaredBound& b : bounds) {
        if (!text.empty()) text += ", ";
        text += b.name + std::string(" ") + std::to_string(b.value);
        if (b.bound == Bound::TextBlock && !INSTRBENCH_ASAN) {
            // The zero's block less a byte still holds the zero, so its end lies inside that
            // block, where no page can stand.
            text += " not measured (needs AddressSanitizer)";
            continue;
        }
        std::vector<std::int32_t> steps;
        for (std::int32_t s = 1; s <= std::min(b.value, 16); ++s)
            steps.push_back(s);
        std::int32_t faultAt = 0;
        Where where;
        for (std::int32_t s : steps) {
            const ChildEnd end = InChild([&] { Sweep(subject, Shrink{b.bound, s}); }, true);
            if (!end.finished) {
                faultAt = s;
                where = Board->where;
                break;
            }
        }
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
    if (bounds.empty()) text = "nothing past either zero: no bound to draw in";
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    Line(pass, "tightness", text, seconds);
    std::fputs(details.c_str(), stdout);
    if (!pass)
        std::printf("        replay: %s %s --check=tightness\n", Given.program, subject.name);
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

void Certify(const Subject& subject) {
    std::printf("%s (%s)\n", subject.name, ContractText(subject.contract).c_str());
    auto wanted = [](const char* check) { return Given.check.empty() || Given.check == check; };
    if (wanted("known"))
        RunCheck(subject, "known", "known answers", [&] { KnownAnswers(subject); });
    if (wanted("sweep")) RunCheck(subject, "sweep", "sweep", [&] { Sweep(subject); });
    if (wanted("tightness")) Tightness(subject);
    if (wanted("differential"))
        RunCheck(subject, "differential", "differential", [&] { Differential(subject); });
    if (wanted("empty"))
        RunCheck(subject, "empty", "empty pattern", [&] { EmptyPattern(subject); });
    // Only for an entry that names stage families (RoutineEntry::stages).
    if (wanted("stages") && !StageFamilies(subject).empty())
        RunCheck(subject, "stages", "stages", [&] { Stages(subject); });
    std::fflush(stdout);
}

int Usage(const std::vector<Subject>& subjects) {
    std::fprintf(stderr,
                 "usage: instrbench_certify [NAME...] [--check=known|sweep|tightness|differential|"
                 "empty|stages] [--case=K] [--text-align=A] [--pattern-align=B] [--seed=N] "
                 "[--rounds=N] [--timeout=S] [--no-fork]\nnames:");
    for (const Subject& s : subjects)
        std::fprintf(stderr, " %s", s.name);
    std::fprintf(stderr, "\n");
    return 2;
}

bool Value(std::string_view arg, std::string_view flag, std::string& out) {
    if (!arg.starts_with(flag)) return false;
    out = std::string(arg.substr(flag.size()));
    return true;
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

} // namespace

int main(int argc, char** argv) {
    const std::vector<Subject> subjects = AllSubjects();
    Given.program = argv[0];
    Given.seed = static_cast<std::uint32_t>(std::time(nullptr));
    if (const char* seed = std::getenv("INSTRBENCH_SEED"))
        Given.seed = std::strtoul(seed, nullptr, 10);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string v;
        if (Value(arg, "--check=", v)) {
            if (v != "known" && v != "sweep" && v != "tightness" && v != "differential" &&
                v != "empty" && v != "stages")
                return Usage(subjects);
            Given.check = v;
        } else if (Value(arg, "--case=", v)) {
            Given.caseIndex = std::stoll(v);
        } else if (Value(arg, "--text-align=", v)) {
            Given.textAlignment = std::stoi(v) & 15;
        } else if (Value(arg, "--pattern-align=", v)) {
            Given.patternAlignment = std::stoi(v) & 15;
        } else if (Value(arg, "--seed=", v)) {
            Given.seed = static_cast<std::uint32_t>(std::stoul(v));
        } else if (Value(arg, "--rounds=", v)) {
            Given.rounds = std::stoll(v);
        } else if (Value(arg, "--timeout=", v)) {
            Given.timeout = static_cast<unsigned>(std::stoul(v));
        } else if (arg == "--no-fork") {
            Given.fork = false;
        } else if (arg.starts_with("-")) {
            return Usage(subjects);
        } else {
            bool known = false;
            for (const Subject& s : subjects)
                known = known || arg == s.name;
            if (!known) {
                std::fprintf(stderr, "instrbench_certify: %s is not in the list\n", argv[i]);
                return Usage(subjects);
            }
            Given.names.emplace_back(arg);
        }
    }

    Board = static_cast<Shared*>(
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    TextArena = new BoundedArena(1 << 13);
    PatternArena = new BoundedArena(1 << 13);
    LongArena = new BoundedArena((std::size_t{1} << 24) + (1 << 16));

    std::printf("instrbench_certify: %s, %s AddressSanitizer, seed %u\n", CompilerName(),
                INSTRBENCH_ASAN ? "with" : "without", Given.seed);
    const auto begin = std::chrono::steady_clock::now();
    int count = 0;
    for (const Subject& subject : subjects) {
        bool chosen = Given.names.empty();
        for (const std::string& name : Given.names)
            chosen = chosen || name == subject.name;
        if (!chosen) continue;
        Certify(subject);
        ++count;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("%s: %d routines certified in %.1f s%s\n", AllPassed ? "PASS" : "FAIL", count,
                seconds, AllPassed ? "" : " (see FAIL above)");
    return AllPassed ? 0 : 1;
}
