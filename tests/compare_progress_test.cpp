// instrbench_compare's progress line: on standard error when it is a terminal, rewritten in place
// and cleared at the end; never on standard output or in the JSON.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    std::string output;   // standard output, a pipe
    std::string terminal; // standard error, a pseudo-terminal
    int status = -1;
};

// Runs the comparison with `arguments`, its standard error on a pseudo-terminal, its standard
// output on a pipe and its standard input empty, until both are closed (its measuring processes
// write to the same terminal).
Outcome RunWithErrorOnTerminal(const std::vector<std::string>& arguments) {
    Outcome run;
    int master = -1, slave = -1, out[2];
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || pipe(out) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        const int none = open("/dev/null", O_RDONLY);
        dup2(none, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(slave, STDERR_FILENO);
        close(none);
        close(out[0]);
        close(out[1]);
        close(master);
        close(slave);
        std::vector<char*> argv{const_cast<char*>(INSTRBENCH_COMPARE)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(slave);
    close(out[1]);
    // The terminal's master reads an error once every writer has closed the other side.
    pollfd ends[2] = {{out[0], POLLIN, 0}, {master, POLLIN, 0}};
    std::string* into[2] = {&run.output, &run.terminal};
    while (ends[0].fd >= 0 || ends[1].fd >= 0) {
        if (poll(ends, 2, 60000) <= 0) break;
        for (int k = 0; k < 2; ++k) {
            if (ends[k].fd < 0 || ends[k].revents == 0) continue;
            char chunk[4096];
            const ssize_t got = read(ends[k].fd, chunk, sizeof chunk);
            if (got > 0) {
                into[k]->append(chunk, static_cast<std::size_t>(got));
            } else {
                close(ends[k].fd);
                ends[k].fd = -1; // poll passes over a negative descriptor
            }
        }
    }
    for (const pollfd& end : ends)
        if (end.fd >= 0) close(end.fd);
    waitpid(child, &run.status, 0);
    return run;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(CompareProgress, ATerminalGetsTheProgressLineAndTheReportStaysClean) {
    const std::string json = ::testing::TempDir() + "compare_progress.json";
    std::remove(json.c_str());
    const Outcome run = RunWithErrorOnTerminal({"InstrQV", "InstrRef", "--workload=^Mainstr/sum$",
                                                "--rounds=3", "--processes=2", "--json", json});
    ASSERT_TRUE(WIFEXITED(run.status)) << run.terminal;
    // 3 on a contended host.
    EXPECT_TRUE(WEXITSTATUS(run.status) == 0 || WEXITSTATUS(run.status) == 3) << run.terminal;

    EXPECT_NE(run.terminal.find("\rprocess 1 of 2, 1 workload, at most "), std::string::npos)
        << run.terminal;
    const std::size_t last = run.terminal.rfind("\rprocess 2 of 2, 1 workload, about ");
    ASSERT_NE(last, std::string::npos) << run.terminal;
    // Cleared at the end: the last line written over with as many spaces, the cursor at its
    // start.
    const std::size_t width = run.terminal.find('\r', last + 1) - (last + 1);
    const std::string cleared = std::string(width, ' ') + "\r";
    ASSERT_GE(run.terminal.size(), cleared.size());
    EXPECT_EQ(run.terminal.substr(run.terminal.size() - cleared.size()), cleared) << run.terminal;

    EXPECT_NE(run.output.find("\nMainstr/sum "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\r'), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("process 1 of"), std::string::npos) << run.output;
    const std::string figures = ReadFile(json);
    EXPECT_NE(figures.find("\"workload\": \"Mainstr/sum\""), std::string::npos) << figures;
    EXPECT_EQ(figures.find('\r'), std::string::npos) << figures;
    EXPECT_EQ(figures.find("process 1 of"), std::string::npos) << figures;
}

} // namespace
