// The key wait under a pseudo-terminal: keys typed before the wait are dropped, one key ends
// it, an escape sequence is consumed whole, and the terminal comes back in its own mode.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

class Terminal {
  public:
    Terminal() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, STDIN_FILENO);
            dup2(slave_, STDOUT_FILENO);
            dup2(slave_, STDERR_FILENO);
            close(master_);
            close(slave_);
            execl(INSTRBENCH_KEY_PROBE, INSTRBENCH_KEY_PROBE, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Terminal() {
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
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[256];
            ssize_t got = read(master_, chunk, sizeof chunk);
            if (got <= 0) return output_.find(text) != std::string::npos;
            output_.append(chunk, static_cast<std::size_t>(got));
        }
        return true;
    }

    void Type(const std::string& keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    int ExitCode() {
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The terminal's mode as the shell would find it after the program.
    tcflag_t LocalFlags() const {
        termios mode{};
        tcgetattr(slave_, &mode);
        return mode.c_lflag;
    }

    const std::string& Output() const { return output_; }

  private:
    int master_ = -1, slave_ = -1;
    pid_t child_ = -1;
    std::string output_;
};

struct KeyCase {
    const char* name;
    std::string keys;
    std::string report;
};

TEST(KeyWait, TypedAheadKeysAreDroppedAndOneKeyEndsTheWait) {
    const KeyCase cases[] = {
        {"letter", "k", "key 107 extended 0"},        {"arrow up", "\x1b[A", "key 65 extended 1"},
        {"F5", "\x1b[15~", "key 126 extended 1"},     {"F1 (SS3)", "\x1bOP", "key 80 extended 1"},
        {"lone Escape", "\x1b", "key 27 extended 0"}, {"Ctrl-C", "\x03", "key 3 extended 0"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Terminal terminal;
        const tcflag_t before = terminal.LocalFlags();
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

} // namespace
