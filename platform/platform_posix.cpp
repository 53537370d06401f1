// The Linux side of the seam: write(2) for output, termios for the key wait (and for echo off
// during the run, given back on every way out), nanosleep for the pause and setpriority for the
// measurement priority, fork and exec for a child process.
#include "platform/platform.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

#include <poll.h>
#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#if __has_include(<sys/platform/x86.h>)
#if defined(__clang__)
// glibc 2.36's header spells its functions' return type _Bool, which GCC takes in C++ and clang
// does not.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#endif
#endif
#if defined(__linux__)
#include <sched.h>
#endif
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A write to a closed pipe must lose the text quietly, as a failed WriteFile does, instead of
// killing the run with SIGPIPE.
bool IgnoreBrokenPipe() {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

// The second code of an escape-sequence key, handed out by the next ReadKeyCode call.
std::int32_t PendingSecondCode = -1;

// ---- the terminal's mode, given back on every way out ----

// The mode the terminal had before the program changed it, and which of ours is in force, so a
// signal handler can give back the one and set the other again. Read by the handlers only
// after they are set.
termios OriginalMode;
termios RunMode;  // echo off for the whole run
termios WaitMode; // one key: non-canonical, no echo, no signal keys
enum : int { OwnModeNone = 0, OwnModeRun = 1, OwnModeWait = 2 };
volatile sig_atomic_t TerminalSaved = 0;
volatile sig_atomic_t ModeInForce = OwnModeNone;

// Each signal's action when the terminal was saved, for a fault to run into again.
struct sigaction ActionAtStart[NSIG];

void SetMode(const termios& mode) {
    tcsetattr(STDIN_FILENO, TCSANOW, &mode); // async-signal-safe
}

void GiveBackTerminal() {
    if (TerminalSaved) SetMode(OriginalMode);
}

// Ours again, the mode that was in force when a stop signal came.
void SetModeInForce() {
    if (ModeInForce == OwnModeRun) SetMode(RunMode);
    if (ModeInForce == OwnModeWait) SetMode(WaitMode);
}

// Makes `mode` the one in force: the handlers see the whole mode before they see the change.
void PutInForce(sig_atomic_t mode) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    ModeInForce = mode;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void SetAction(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

void Unblock(int signal) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// A fault the kernel raised at an instruction, which runs into it again when the handler returns.
bool IsFault(int signal, const siginfo_t* info) {
    const bool faultSignal =
        signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
    return faultSignal && info->si_code > 0; // kill, sigqueue and raise give 0 or less
}

// Every signal whose default action ends the process (SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGSEGV,
// the real-time signals...): the terminal's own mode back, then the signal's default action, so
// the shell sees the usual status. A fault goes back to its instruction under the action it had
// at start instead, so the core dump (or a sanitizer's report) shows where it happened. The
// other signals stay blocked meanwhile, so a SIGCONT cannot set our mode again. Only
// async-signal-safe calls.
extern "C" void EndBySignal(int signal, siginfo_t* info, void*) {
    ModeInForce = OwnModeNone;
    GiveBackTerminal();
    if (IsFault(signal, info)) {
        sigaction(signal, &ActionAtStart[signal], nullptr);
        return;
    }
    SetAction(signal, SIG_DFL);
    Unblock(signal);
    raise(signal);
}

// SIGTSTP: the terminal's own mode back, then stop as the default action would. The kernel
// discards that stop for an orphaned process group (a session leader, a program under
// `tmux new-session`) and no SIGCONT comes, so our mode is set again here, once the process
// runs on, either way.
extern "C" void SuspendBySignal(int) {
    const int savedErrno = errno;
    GiveBackTerminal();
    SetAction(SIGTSTP, SIG_DFL);
    Unblock(SIGTSTP);
    raise(SIGTSTP); // stops here, unless discarded; SIGCONT goes on from here
    SetAction(SIGTSTP, SuspendBySignal);
    SetModeInForce();
    errno = savedErrno;
}

// SIGCONT: our mode again, the one that was in force when the program stopped.
extern "C" void ResumeBySignal(int) {
    const int savedErrno = errno;
    SetModeInForce();
    errno = savedErrno;
}

// The signals whose default action ends the process, but for SIGKILL, which no handler sees,
// and SIGPIPE, which IgnoreBrokenPipe ignores. The real-time signals come on top.
constexpr int NamedEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// A stack overflow's SIGSEGV finds no room on the stack for its handler, so the handlers run on
// a stack of their own, unless one is set already (a sanitizer sets its own).
alignas(16) char SignalStack[64 * 1024];

void SetSignalStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    stack_t own{};
    own.ss_sp = SignalStack;
    own.ss_size = sizeof SignalStack;
    sigaltstack(&own, nullptr);
}

// Sets EndBySignal for `signal`, unless it was ignored when the program started (nohup).
void GuardEnding(int signal) {
    if (sigaction(signal, nullptr, &ActionAtStart[signal]) != 0) return;
    if (ActionAtStart[signal].sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_sigaction = EndBySignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigaction(signal, &action, nullptr);
}

// Saves the terminal's own mode and sets the handlers that give it back, once. A signal that
// was ignored when the program started (nohup) stays ignored. False off a terminal.
bool GuardTerminal() {
    if (TerminalSaved) return true;
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &OriginalMode) != 0) return false;
    TerminalSaved = 1;
    SetSignalStack();
    for (int signal : NamedEndingSignals)
        GuardEnding(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        GuardEnding(signal);
    for (int signal : {SIGTSTP, SIGCONT}) {
        struct sigaction old {};
        sigaction(signal, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;
        SetAction(signal, signal == SIGTSTP ? SuspendBySignal : ResumeBySignal);
    }
    return true;
}

// ---- reading keys ----

// One byte from standard input, waiting as long as it takes; -1 at end of input or on an error.
// Waits for readability first, so a descriptor left non-blocking by an earlier program still
// waits for its key.
std::int32_t ReadByte() {
    for (;;) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, -1) < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        unsigned char byte;
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got == 1) return byte;
        if (got == 0) return -1; // end of input
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    }
}

// Waits up to `milliseconds` for one more byte on standard input; -1 when none came.
std::int32_t NextByteWithin(int milliseconds) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, milliseconds) <= 0) return -1;
    unsigned char byte;
    if (read(STDIN_FILENO, &byte, 1) != 1) return -1;
    return byte;
}

// The bytes of one key arrive together, well inside this.
constexpr int KeyGap = 30;

// Reads the rest of a key that began with ESC and returns its last byte, or -1 for a lone ESC.
// CSI sequences ("ESC [" parameters, then a final byte 0x40..0x7E) and SS3 sequences
// ("ESC O" and one byte) are consumed whole; ESC followed by any other byte (Alt+key) is a
// two-byte key.
std::int32_t RestOfEscapeSequence() {
    constexpr int MaxLength = 32; // no real key is longer; a stuck stream cannot hold us
    std::int32_t byte = NextByteWithin(KeyGap);
    if (byte < 0) return -1;
    if (byte == 'O') {
        std::int32_t last = NextByteWithin(KeyGap);
        return last < 0 ? byte : last;
    }
    if (byte != '[') return byte;
    for (int i = 0; i < MaxLength; ++i) {
        std::int32_t next = NextByteWithin(KeyGap);
        if (next < 0) return byte;
        byte = next;
        if (byte >= 0x40 && byte <= 0x7E) return byte;
    }
    return byte;
}

// Reads the continuation bytes that a UTF-8 lead byte announces (1 to 3), so a character such
// as "é" (C3 A9) is one key; returns the last byte read, or -1 when none came.
std::int32_t RestOfCharacter(std::int32_t lead) {
    const int count = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    std::int32_t last = -1;
    for (int i = 0; i < count; ++i) {
        const std::int32_t next = NextByteWithin(KeyGap);
        if (next < 0) break;
        last = next;
    }
    return last;
}

// One key from a terminal, read in non-canonical, no-echo mode. ISIG is cleared as well, so
// Ctrl-C is a key like any other (as under _getch); the mode in force before comes back here,
// and the terminal's own mode on any signal that ends or stops the program meanwhile.
std::int32_t ReadTerminalKey() {
    if (!GuardTerminal()) return -1;
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return -1;
    WaitMode = saved;
    WaitMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    WaitMode.c_cc[VMIN] = 1;
    WaitMode.c_cc[VTIME] = 0;
    const sig_atomic_t before = ModeInForce;
    PutInForce(OwnModeWait);
    SetMode(WaitMode);

    std::int32_t code = ReadByte();
    if (code == 0x1B) {
        std::int32_t last = RestOfEscapeSequence();
        if (last >= 0) {
            PendingSecondCode = last;
            code = 0xE0;
        }
    } else if (code >= 0xC2 && code <= 0xF4) {
        const std::int32_t last = RestOfCharacter(code);
        // A lead byte of 0xE0 reads as the first of two codes: hand out the second at once.
        if (code == 0xE0) PendingSecondCode = last >= 0 ? last : 0;
    }

    // The mode in force first, so a stop signal in between sets the one this leaves.
    PutInForce(before);
    SetMode(saved);
    return code;
}

// The nice value in force before RaisePriority, put back by RestorePriority.
int SavedNice = 0;

} // namespace

std::int32_t OutputWrite(const char* text, std::int32_t length) {
    static const bool pipeSafe = IgnoreBrokenPipe();
    (void)pipeSafe;
    ssize_t written;
    do {
        written = write(STDOUT_FILENO, text, static_cast<std::size_t>(length));
    } while (written < 0 && errno == EINTR);
    return written < 0 ? 0 : static_cast<std::int32_t>(written);
}

void FlushKeyInput() {
    PendingSecondCode = -1;
    if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
}

std::int32_t ReadKeyCode() {
    if (PendingSecondCode >= 0) {
        std::int32_t code = PendingSecondCode;
        PendingSecondCode = -1;
        return code;
    }
    if (isatty(STDIN_FILENO)) return ReadTerminalKey();
    // Not a terminal: one byte is the key; end of input or a closed descriptor ends the wait.
    return ReadByte();
}

void PauseMilliseconds(std::uint32_t milliseconds) {
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void RaisePriority() {
    errno = 0;
    int current = getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return;
    SavedNice = current;
    setpriority(PRIO_PROCESS, 0, -10); // refused without the right; the run goes on
}

void RestorePriority() {
    setpriority(PRIO_PROCESS, 0, SavedNice);
}

#if defined(__linux__)
namespace {

// The processors allowed when the process first asked, in the system's order.
const cpu_set_t& AllowedProcessors() {
    static const cpu_set_t allowed = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0) CPU_ZERO(&set);
        return set;
    }();
    return allowed;
}

} // namespace

std::int32_t ProcessorCount() {
    const int count = CPU_COUNT(&AllowedProcessors());
    return count > 0 ? count : 1;
}

bool RunOnProcessor(std::int32_t index) {
    const cpu_set_t& allowed = AllowedProcessors();
    for (int cpu = 0, seen = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        if (seen++ != index) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        return sched_setaffinity(0, sizeof one, &one) == 0;
    }
    return false;
}

void RunOnAnyProcessor() {
    if (CPU_COUNT(&AllowedProcessors()) > 0)
        sched_setaffinity(0, sizeof(cpu_set_t), &AllowedProcessors());
}
#else
std::int32_t ProcessorCount() {
    return 1;
}

bool RunOnProcessor(std::int32_t) {
    return false;
}

void RunOnAnyProcessor() {}
#endif

void StartConsole() {
    if (!GuardTerminal()) return;
    RunMode = OriginalMode;
    RunMode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    PutInForce(OwnModeRun);
    SetMode(RunMode);
}

void EndProcess(std::int32_t code) {
    PutInForce(OwnModeNone);
    GiveBackTerminal();
    std::exit(code);
}

bool ErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

std::string ProgramPath() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    return std::string(path, static_cast<std::size_t>(length));
}

std::int32_t RunChild(const char* const* arguments, std::string& output) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return -1;
    }
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(arguments[0], const_cast<char* const*>(arguments));
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return -1;
}

std::string CLibraryText() {
#if defined(__GLIBC__)
    return std::string("glibc ") + gnu_get_libc_version();
#else
    return "a C library that does not name itself";
#endif
}

bool CLibraryActiveExtensions(VectorExtensions& active) {
#if defined(CPU_FEATURE_ACTIVE)
    // What glibc's own ifuncs chose from: the processor's bits with the system's state and
    // GLIBC_TUNABLES's glibc.cpu.hwcaps masks applied.
    active = {CPU_FEATURE_ACTIVE(SSE2) != 0,    CPU_FEATURE_ACTIVE(SSE4_2) != 0,
              CPU_FEATURE_ACTIVE(AVX) != 0,     CPU_FEATURE_ACTIVE(AVX2) != 0,
              CPU_FEATURE_ACTIVE(AVX512F) != 0, CPU_FEATURE_ACTIVE(AVX512BW) != 0,
              CPU_FEATURE_ACTIVE(AVX512VL) != 0};
    return true;
#else
    (void)active;
    return false;
#endif
}

bool SetEnvironment(const char* name, const char* value) {
    return setenv(name, value, 1) == 0;
}

void StartAgain(char* const* arguments) {
    const std::string self = ProgramPath();
    if (!self.empty()) execv(self.c_str(), arguments);
}
