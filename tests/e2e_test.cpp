// The built program run whole, as a user or CI runs it: no key source, output to a pipe.
// INSTRBENCH_PROGRAM and INSTRBENCH_RUNNER (e.g. wine) point it at another build.
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Input { DevNull, Closed };

struct ProgramRun {
    int exitCode = -1;
    bool exited = false;
    std::string output;
    double seconds = 0;
};

std::vector<std::string> Command() {
    std::vector<std::string> command;
    if (const char* runner = std::getenv("INSTRBENCH_RUNNER"); runner && *runner)
        command.emplace_back(runner);
    const char* program = std::getenv("INSTRBENCH_PROGRAM");
    command.emplace_back(program && *program ? program : INSTRBENCH_PROGRAM);
    return command;
}

// Runs the program with the given standard input; `readOutput` false closes the pipe's read
// end at once, so every write of the program meets a closed pipe.
ProgramRun RunProgram(Input input, bool readOutput = true) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (input == Input::DevNull) {
            int null = open("/dev/null", O_RDONLY);
            dup2(null, STDIN_FILENO);
            close(null);
        } else {
            close(STDIN_FILENO);
        }
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<std::string> command = Command();
        std::vector<char*> argv;
        for (std::string& part : command)
            argv.push_back(part.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    ProgramRun run;
    if (!readOutput)
        close(pipeEnds[0]);
    else {
        char chunk[4096];
        ssize_t got;
        while ((got = read(pipeEnds[0], chunk, sizeof chunk)) > 0)
            run.output.append(chunk, static_cast<std::size_t>(got));
        close(pipeEnds[0]);
    }
    int status = 0;
    waitpid(child, &status, 0);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    return run;
}

// Matches `output` against literal pieces with a signed decimal number between each two of
// them; the numbers go to `figures`.
bool MatchWithNumbers(const std::string& output, const std::vector<std::string>& pieces,
                      std::vector<long>& figures) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (output.compare(at, pieces[i].size(), pieces[i]) != 0) return false;
        at += pieces[i].size();
        if (i + 1 == pieces.size()) break;
        const std::size_t begin = at;
        if (at < output.size() && output[at] == '-') ++at;
        const std::size_t digits = at;
        while (at < output.size() && output[at] >= '0' && output[at] <= '9')
            ++at;
        if (at == digits) return false;
        figures.push_back(std::stol(output.substr(begin, at - begin)));
    }
    return at == output.size();
}

TEST(Program, CleanRunPrintsTheWholeReport) {
    const ProgramRun run = RunProgram(Input::DevNull);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);

    const std::string banner = ThisMachinesBanner().text;
    ASSERT_EQ(run.output.substr(0, banner.size()), banner);
    // The title, " OK" right behind it, the "\r\n" of the timing phase, then the report.
    const std::vector<std::string> pieces = {
        banner + "Test correctness for InstrQV: OK\r\nAverage cycle counts:\r\n",
        "\t InstrQV (qv1988)\r\n", "\t BMOrsDB (Orsel)\r\n",
        "\t InString (Pellum Lib)\r\nInstrQV : InString = ",
        " %\r\n\nCode sizes:\r\n"
        "InstrQV      = 319\r\n"
        "BMOrsDB      = 395\r\n"
        "InStringO    = 305\r\n"};
    std::vector<long> figures;
    ASSERT_TRUE(MatchWithNumbers(run.output, pieces, figures)) << run.output;

    const long instrQV = figures[0], bmOrsDB = figures[1], inString = figures[2],
               percent = figures[3];
    EXPECT_GT(instrQV, 0);
    EXPECT_GT(bmOrsDB, 0);
    EXPECT_GT(inString, 0);
    // The percentage comes from the group's sum, so it lies between what the truncated
    // average and the next integer give.
    EXPECT_GE(percent, instrQV * 100 / inString);
    EXPECT_LE(percent, (instrQV + 1) * 100 / inString);
    // Fifteen measurements, each after a 50 ms pause.
    EXPECT_GE(run.seconds, 0.75);
}

TEST(Program, ClosedStandardInputEndsTheWait) {
    const ProgramRun run = RunProgram(Input::Closed);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("InStringO    = 305\r\n"), std::string::npos);
}

TEST(Program, ClosedOutputPipeLosesTextQuietly) {
    const ProgramRun run = RunProgram(Input::DevNull, false);
    ASSERT_TRUE(run.exited) << "killed by a signal";
    EXPECT_EQ(run.exitCode, 0);
}

} // namespace
