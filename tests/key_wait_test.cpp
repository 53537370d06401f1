// The key wait under a pseudo-terminal: keys typed before the wait are dropped, one key ends
// it, an escape sequence is consumed whole, and the terminal comes back in its own mode.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A program on a pseudo-terminal of its own. With `jobControl` it runs as a shell would run a
// job: a small parent leads the session and the program is its foreground process group, so a
// stop signal stops it (the group of a session leader with no parent in the session is
// orphaned, and the kernel does not stop those).
class Terminal {
  public:
    explicit Terminal(std::vector<std::string> command = {INSTRBENCH_KEY_PROBE},
                      bool jobControl = false, std::vector<int> ignored = {}) {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
        startFlags_ = LocalFlags(); // before the program can turn anything off
        int pidPipe[2];
        if (pipe(pidPipe) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, STDIN_FILENO);
            dup2(slave_, STDOUT_FILENO);
            dup2(slave_, STDERR_FILENO);
            close(master_);
            close(slave_);
            close(pidPipe[0]);
            // The signal tests end programs by SIGSEGV, SIGQUIT and the like: no core files.
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            for (int signal : ignored)
                std::signal(signal, SIG_IGN); // as nohup leaves SIGHUP, through exec
            if (!jobControl) Exec(command);
            int go[2];
            if (pipe(go) != 0) _exit(126);
            const pid_t job = fork();
            if (job == 0) {
                setpgid(0, 0);
                char byte;
                close(go[1]);
                if (read(go[0], &byte, 1) != 1) _exit(126); // until it is the foreground
                Exec(command);
            }
            setpgid(job, job);
            signal(SIGTTOU, SIG_IGN);
            tcsetpgrp(STDIN_FILENO, job);
            if (write(pidPipe[1], &job, sizeof job) != sizeof job) _exit(126);
            if (write(go[1], "g", 1) != 1) _exit(126);
            int status = 0;
            waitpid(job, &status, 0);
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
        close(pidPipe[1]);
        program_ = child_;
        if (jobControl && read(pidPipe[0], &program_, sizeof program_) != sizeof program_)
            program_ = -1;
        close(pidPipe[0]);
    }
    ~Terminal() {
        if (program_ > 0) kill(program_, SIGKILL);
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        close(master_);
        close(slave_);
    }

    // Reads until `text` has appeared or `milliseconds` have passed; true when it appeared.
    bool ReadUntil(const std::string& text, int milliseconds) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (output_.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            if (!ReadSome(static_cast<int>(left.count())))
                return output_.find(text) != std::string::npos;
        }
        return true;
    }

    // Reads what the program writes within `milliseconds`; false once the terminal has closed.
    bool ReadSome(int milliseconds) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, milliseconds) <= 0) return true;
        char chunk[256];
        ssize_t got = read(master_, chunk, sizeof chunk);
        if (got <= 0) return false;
        output_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    void Type(const std::string& keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Sends `signal` to the program itself.
    void Signal(int signal) { kill(program_, signal); }

    // The raw status of the direct child, as waitpid gives it.
    int Status() {
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = -1;
        program_ = -1;
        return status;
    }

    // The raw status of the direct child once it has ended, or -1 while it still runs after
    // `milliseconds`. Reads its output meanwhile, so a long report cannot hold it up.
    int StatusWithin(int milliseconds) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        do {
            int status = 0;
            if (waitpid(child_, &status, WNOHANG) == child_) {
                child_ = -1;
                program_ = -1;
                return status;
            }
            if (!ReadSome(10)) usleep(10 * 1000);
        } while (std::chrono::steady_clock::now() < until);
        return -1;
    }

    int ExitCode() {
        const int status = Status();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The terminal's mode as the shell left it, read before the program started: what the
    // program must give back. (Read after the start, it may already have the program's own
    // mode, with echo off.)
    tcflag_t FlagsAtStart() const { return startFlags_; }

    // The terminal's mode as the shell would find it after the program.
    tcflag_t LocalFlags() const {
        termios mode{};
        tcgetattr(slave_, &mode);
        return mode.c_lflag;
    }

    // Waits up to `milliseconds` for the flags in `mask` to read `wanted`.
    bool FlagsBecome(tcflag_t mask, tcflag_t wanted, int milliseconds) const {
        for (int waited = 0; waited < milliseconds; waited += 10) {
            if ((LocalFlags() & mask) == wanted) return true;
            usleep(10 * 1000);
        }
        return (LocalFlags() & mask) == wanted;
    }

    const std::string& Output() const { return output_; }

  private:
    [[noreturn]] static void Exec(const std::vector<std::string>& command) {
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }

    int master_ = -1, slave_ = -1;
    tcflag_t startFlags_ = 0;
    pid_t child_ = -1;
    pid_t program_ = -1;
    std::string output_;
};

constexpr tcflag_t Cooked = ICANON | ECHO | ISIG;

struct KeyCase {
    const char* name;
    std::string keys;
    std::string report;
};

TEST(KeyWait, TypedAheadKeysAreDroppedAndOneKeyEndsTheWait) {
    const KeyCase cases[] = {
        {"letter", "k", "key 107 extended 0"},
        {"arrow up", "\x1b[A", "key 65 extended 1"},
        {"F5", "\x1b[15~", "key 126 extended 1"},
        {"F1 (SS3)", "\x1bOP", "key 80 extended 1"},
        {"lone Escape", "\x1b", "key 27 extended 0"},
        {"Ctrl-C", "\x03", "key 3 extended 0"},
        {"e acute (UTF-8)", "\xc3\xa9", "key 195 extended 0"},
        {"a three-byte character", "\xe2\x82\xac", "key 226 extended 0"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Terminal terminal;
        const tcflag_t before = terminal.FlagsAtStart();
        ASSERT_TRUE(terminal.ReadUntil("ready", 5000)) << terminal.Output();
        terminal.Type("x"); // typed before the wait: discarded
        ASSERT_TRUE(terminal.ReadUntil("waiting", 5000)) << terminal.Output();
        EXPECT_FALSE(terminal.ReadUntil("key ", 600)) << "the early key ended the wait";
        terminal.Type(c.keys);
        ASSERT_TRUE(terminal.ReadUntil("left ", 5000)) << terminal.Output();
        ASSERT_TRUE(terminal.ReadUntil("\n", 1000));
        const std::string& output = terminal.Output();
        const std::string line = output.substr(output.find("key "));
        EXPECT_EQ(line.substr(0, c.report.size()), c.report) << line;
        // Back in canonical mode with echo and signals, and the whole key consumed.
        EXPECT_NE(line.find("canonical 1 echo 1 signals 1 left 0"), std::string::npos) << line;
        EXPECT_EQ(terminal.ExitCode(), 0);
        EXPECT_EQ(terminal.LocalFlags() & (ICANON | ECHO | ISIG), before & (ICANON | ECHO | ISIG));
    }
}

// Killed or interrupted during the wait: the terminal's own mode comes back, and the program ends
// by that very signal, so the shell sees the usual status.
TEST(KeyWait, ASignalThatEndsTheWaitGivesTheTerminalBack) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        Terminal terminal;
        const tcflag_t before = terminal.FlagsAtStart() & Cooked;
        ASSERT_TRUE(terminal.ReadUntil("waiting", 5000)) << terminal.Output();
        ASSERT_TRUE(terminal.FlagsBecome(Cooked, 0, 2000)) << "the wait's mode was never set";
        terminal.Signal(signal);
        const int status = terminal.Status();
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(terminal.LocalFlags() & Cooked, before);
    }
}

// The signals whose default action ends a process, but SIGKILL (no handler sees it) and
// SIGPIPE (which the program ignores): signal(7), with every real-time signal.
std::vector<int> EndingSignals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                                SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        signals.push_back(signal);
    return signals;
}

// Where a signal can find the program: the flags that its mode there has off, and the text that
// shows it has got there.
struct Moment {
    const char* name;
    std::vector<std::string> command;
    const char* reached;
    tcflag_t ownFlagsOff;
};

const Moment Moments[] = {
    {"during the run", {INSTRBENCH_PROGRAM}, "Test correctness for InstrQV:", ECHO},
    {"during the wait", {INSTRBENCH_KEY_PROBE}, "waiting", Cooked},
};

// Any signal that ends the program, in the run or in the wait: the terminal's own mode comes back
// first, and the program ends by that very signal, so the shell sees the usual status.
TEST(KeyWait, EverySignalThatEndsTheProgramGivesTheTerminalBack) {
    for (const Moment& moment : Moments) {
        for (int signal : EndingSignals()) {
            SCOPED_TRACE(std::string(moment.name) + ", signal " + std::to_string(signal) + " " +
                         strsignal(signal));
            Terminal terminal(moment.command);
            const tcflag_t before = terminal.FlagsAtStart() & Cooked;
            ASSERT_TRUE(terminal.ReadUntil(moment.reached, 10000)) << terminal.Output();
            ASSERT_TRUE(terminal.FlagsBecome(moment.ownFlagsOff, 0, 2000))
                << "the program's mode was never set";
            terminal.Signal(signal);
            const int status = terminal.StatusWithin(5000);
            ASSERT_TRUE(status != -1 && WIFSIGNALED(status)) << "status " << status;
            EXPECT_EQ(WTERMSIG(status), signal);
            EXPECT_EQ(terminal.LocalFlags() & Cooked, before);
        }
    }
}

// A signal that was ignored when the program started (nohup, a shell's trap '' USR1) stays
// ignored: the wait goes on and still takes its key.
TEST(KeyWait, ASignalIgnoredAtStartStaysIgnored) {
    for (int signal : {SIGHUP, SIGUSR1, SIGTERM, SIGRTMAX}) {
        SCOPED_TRACE(strsignal(signal));
        Terminal terminal({INSTRBENCH_KEY_PROBE}, false, {signal});
        ASSERT_TRUE(terminal.ReadUntil("waiting", 5000)) << terminal.Output();
        ASSERT_TRUE(terminal.FlagsBecome(Cooked, 0, 2000)) << "the wait's mode was never set";
        terminal.Signal(signal);
        usleep(200 * 1000);
        terminal.Type("k");
        ASSERT_TRUE(terminal.ReadUntil("left ", 5000)) << terminal.Output();
        EXPECT_NE(terminal.Output().find("key 107 extended 0"), std::string::npos)
            << terminal.Output();
        EXPECT_EQ(terminal.ExitCode(), 0);
    }
}

// A real fault after the echo went off: the terminal comes back, and the fault then ends the
// program where it happened, by SIGSEGV or, in a sanitizer build, by the sanitizer's report of
// it; it does not fault on forever. A stack overflow leaves no stack for the handler but its own.
TEST(KeyWait, AFaultGivesTheTerminalBackAndStillEndsTheProgram) {
    const struct {
        const char* name;
        const char* mode;
    } faults[] = {
        {"a write to a page with no access", "fault"},
        {"a stack overflow", "overflow"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        Terminal terminal({INSTRBENCH_KEY_PROBE, fault.mode});
        const tcflag_t before = terminal.FlagsAtStart() & Cooked;
        ASSERT_TRUE(terminal.ReadUntil("faulting", 5000)) << terminal.Output();
        const int status = terminal.StatusWithin(10000);
        ASSERT_NE(status, -1) << "the program still runs after its fault";
        terminal.ReadUntil("no more output", 500);
        const bool bySegv = WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV;
        const bool bySanitizer =
            terminal.Output().find("ERROR: AddressSanitizer") != std::string::npos;
        EXPECT_TRUE(bySegv || bySanitizer) << "status " << status << "\n" << terminal.Output();
        EXPECT_EQ(terminal.LocalFlags() & Cooked, before);
    }
}

// Ctrl-Z (SIGTSTP) during the wait: the terminal is cooked while the program is stopped; after
// SIGCONT the wait's mode is back and one key ends it.
TEST(KeyWait, SuspendedAndContinuedTheWaitStillTakesOneKey) {
    Terminal terminal({INSTRBENCH_KEY_PROBE}, true);
    ASSERT_TRUE(terminal.ReadUntil("waiting", 5000)) << terminal.Output();
    ASSERT_TRUE(terminal.FlagsBecome(Cooked, 0, 2000)) << "the wait's mode was never set";
    terminal.Signal(SIGTSTP);
    EXPECT_TRUE(terminal.FlagsBecome(Cooked, Cooked, 2000)) << "stopped with the terminal raw";
    terminal.Signal(SIGCONT);
    EXPECT_TRUE(terminal.FlagsBecome(Cooked, 0, 2000)) << "continued without the wait's mode";
    terminal.Type("k");
    ASSERT_TRUE(terminal.ReadUntil("left ", 5000)) << terminal.Output();
    ASSERT_TRUE(terminal.ReadUntil("\n", 1000));
    EXPECT_NE(terminal.Output().find("key 107 extended 0"), std::string::npos) << terminal.Output();
    EXPECT_EQ(terminal.ExitCode(), 0);
    EXPECT_EQ(terminal.LocalFlags() & Cooked, Cooked);
}

// SIGTSTP to an orphaned process group, the program run as a session leader (as under
// `tmux new-session`): the kernel discards the stop after the handler has given the terminal's
// mode back, and no SIGCONT comes. The program's mode is set again all the same: typed keys are
// not echoed into the report, and one key, not Enter, ends the wait.
TEST(KeyWait, AStopThatAnOrphanedGroupNeverTakesLeavesTheProgramsMode) {
    struct OrphanCase {
        Moment moment;
        const char* end;        // shows the typed keys have been dealt with
        const char* closingKey; // then ends the program, when the typed keys did not
    };
    const OrphanCase cases[] = {
        {Moments[0], "InStringO    = 305", "k"},
        {Moments[1], "left ", ""},
    };
    for (const OrphanCase& c : cases) {
        SCOPED_TRACE(c.moment.name);
        Terminal terminal(c.moment.command);
        const tcflag_t before = terminal.FlagsAtStart() & Cooked;
        ASSERT_TRUE(terminal.ReadUntil(c.moment.reached, 10000)) << terminal.Output();
        ASSERT_TRUE(terminal.FlagsBecome(c.moment.ownFlagsOff, 0, 2000))
            << "the program's mode was never set";
        terminal.Signal(SIGTSTP);
        usleep(300 * 1000); // the handler has run
        EXPECT_EQ(terminal.LocalFlags() & c.moment.ownFlagsOff, 0u)
            << "the discarded stop left the terminal's own mode";
        terminal.Type("zz");
        ASSERT_TRUE(terminal.ReadUntil(c.end, 30000)) << terminal.Output();
        if (*c.closingKey != '\0') {
            ASSERT_TRUE(terminal.FlagsBecome(Cooked, 0, 2000)) << "the wait's mode was never set";
            terminal.Type(c.closingKey);
        }
        EXPECT_EQ(terminal.ExitCode(), 0);
        EXPECT_EQ(terminal.Output().find("zz"), std::string::npos) << terminal.Output();
        EXPECT_EQ(terminal.LocalFlags() & Cooked, before);
    }
}

// A terminal left non-blocking by an earlier program: the wait still waits for its key.
TEST(KeyWait, ANonBlockingTerminalStillWaitsForTheKey) {
    Terminal terminal({INSTRBENCH_KEY_PROBE, "nonblock"});
    ASSERT_TRUE(terminal.ReadUntil("waiting", 5000)) << terminal.Output();
    EXPECT_FALSE(terminal.ReadUntil("key ", 600)) << "the wait ended without a key";
    terminal.Type("k");
    ASSERT_TRUE(terminal.ReadUntil("left ", 5000)) << terminal.Output();
    EXPECT_NE(terminal.Output().find("key 107 extended 0"), std::string::npos) << terminal.Output();
    EXPECT_EQ(terminal.ExitCode(), 0);
}

// The whole program at a terminal: keys typed while it runs are not echoed into the report,
// and the terminal comes back cooked after the closing key.
TEST(KeyWait, KeysTypedDuringTheRunDoNotAppearInTheReport) {
    Terminal terminal({INSTRBENCH_PROGRAM});
    const tcflag_t before = terminal.FlagsAtStart() & Cooked;
    ASSERT_TRUE(terminal.ReadUntil("Test correctness for InstrQV:", 10000)) << terminal.Output();
    terminal.Type("zz");
    ASSERT_TRUE(terminal.ReadUntil("InStringO    = 305", 30000)) << terminal.Output();
    ASSERT_TRUE(terminal.FlagsBecome(Cooked, 0, 2000)) << "the wait's mode was never set";
    terminal.Type("k");
    EXPECT_EQ(terminal.ExitCode(), 0);
    EXPECT_EQ(terminal.Output().find("zz"), std::string::npos) << terminal.Output();
    EXPECT_EQ(terminal.LocalFlags() & Cooked, before);
}

// Ctrl-C during the timing ends the program by SIGINT, with echo given back.
TEST(KeyWait, CtrlCDuringTheRunGivesTheTerminalBack) {
    Terminal terminal({INSTRBENCH_PROGRAM});
    const tcflag_t before = terminal.FlagsAtStart() & Cooked;
    ASSERT_TRUE(terminal.ReadUntil("Test correctness for InstrQV:", 10000)) << terminal.Output();
    ASSERT_TRUE(terminal.FlagsBecome(ECHO, 0, 2000)) << "echo stayed on during the run";
    terminal.Type("\x03");
    const int status = terminal.Status();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status << "\n" << terminal.Output();
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_EQ(terminal.LocalFlags() & Cooked, before);
}

} // namespace
