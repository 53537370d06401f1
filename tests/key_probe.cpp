// Waits for one key the way the program does, for the pseudo-terminal test: says "ready",
// gives the test time to type ahead, waits, then reports the key, the terminal mode it was left
// in, and how many bytes of input were left behind. With "fault" or "overflow" it switches echo
// off as the program does and then ends by a fault.
#include "console/console.hpp"
#include "platform/platform.hpp"

#include <cstdio>
#include <cstring>

#include <fcntl.h>

#include <poll.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

// Recurses until the stack runs out; the volatile frame keeps each call a real one, and the
// volatile flag a way out that the compiler cannot rule out.
volatile bool KeepRecursing = true;

int Deeper(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    if (!KeepRecursing) return frame[0];
    return Deeper(depth + 1) + frame[0];
}

int main(int argc, char** argv) {
    // "fault", "overflow": echo off as for a run, then a write to a page with no access, or a
    // recursion that overflows the stack.
    if (argc > 1 && (std::strcmp(argv[1], "fault") == 0 || std::strcmp(argv[1], "overflow") == 0)) {
        StartConsole();
        std::printf("faulting\n");
        std::fflush(stdout);
        if (std::strcmp(argv[1], "overflow") == 0) return Deeper(0);
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile char*>(page) = 1;
        return 0;
    }
    // "nonblock": standard input left non-blocking, as an earlier program may leave a terminal.
    if (argc > 1 && std::strcmp(argv[1], "nonblock") == 0)
        fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    std::printf("ready\n");
    std::fflush(stdout);
    usleep(300 * 1000); // keys typed now must not end the wait
    std::printf("waiting\n");
    std::fflush(stdout);
    const KeyResult key = WaitForKey();

    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    const int canonical = (after.c_lflag & ICANON) != 0;
    const int echo = (after.c_lflag & ECHO) != 0;
    const int signals = (after.c_lflag & ISIG) != 0;

    // Count what is left, byte by byte, then put the mode back as it was.
    termios raw = after;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    int left = 0;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    unsigned char byte;
    while (poll(&input, 1, 200) > 0 && read(STDIN_FILENO, &byte, 1) == 1)
        ++left;
    tcsetattr(STDIN_FILENO, TCSANOW, &after);

    std::printf("key %d extended %d canonical %d echo %d signals %d left %d\n", key.code,
                key.extended, canonical, echo, signals, left);
    std::fflush(stdout);
    return 0;
}
