// The Linux side of the seam: write(2) for output, termios for the key wait, nanosleep for the
// pause and setpriority for the measurement priority.
#include "platform/platform.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include <poll.h>
#include <sys/resource.h>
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

// One byte from standard input, waiting as long as it takes; -1 at end of input or on an error.
std::int32_t ReadByte() {
    unsigned char byte;
    ssize_t got;
    do {
        got = read(STDIN_FILENO, &byte, 1);
    } while (got < 0 && errno == EINTR);
    return got == 1 ? byte : -1;
}

// Waits up to `milliseconds` for one more byte on standard input; -1 when none came.
std::int32_t NextByteWithin(int milliseconds) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, milliseconds) <= 0) return -1;
    unsigned char byte;
    if (read(STDIN_FILENO, &byte, 1) != 1) return -1;
    return byte;
}

// Reads the rest of a key that began with ESC and returns its last byte, or -1 for a lone ESC.
// CSI sequences ("ESC [" parameters, then a final byte 0x40..0x7E) and SS3 sequences
// ("ESC O" and one byte) are consumed whole; ESC followed by any other byte (Alt+key) is a
// two-byte key.
std::int32_t RestOfEscapeSequence() {
    constexpr int Gap = 30;       // the bytes of one key arrive together, well inside this
    constexpr int MaxLength = 32; // no real key is longer; a stuck stream cannot hold us
    std::int32_t byte = NextByteWithin(Gap);
    if (byte < 0) return -1;
    if (byte == 'O') {
        std::int32_t last = NextByteWithin(Gap);
        return last < 0 ? byte : last;
    }
    if (byte != '[') return byte;
    for (int i = 0; i < MaxLength; ++i) {
        std::int32_t next = NextByteWithin(Gap);
        if (next < 0) return byte;
        byte = next;
        if (byte >= 0x40 && byte <= 0x7E) return byte;
    }
    return byte;
}

// One key from a terminal, read in non-canonical, no-echo mode. ISIG is cleared as well, so
// Ctrl-C is a key like any other (as under _getch) and the terminal is always restored here.
std::int32_t ReadTerminalKey() {
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return -1;
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);

    std::int32_t code = ReadByte();
    if (code == 0x1B) {
        std::int32_t last = RestOfEscapeSequence();
        if (last >= 0) {
            PendingSecondCode = last;
            code = 0xE0;
        }
    }

    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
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

void EndProcess(std::int32_t code) {
    std::exit(code);
}
