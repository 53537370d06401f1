// The lines a measuring child of instrbench_compare prints and the parent's reading of them: what
// the writer gives the reader takes back, and output that lacks a task's end line is refused.
#include "compare/protocol.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Two tasks' lines as a child prints them: the first with two rounds, the second with none.
std::string TwoTasks() {
    const std::uint64_t first[5] = {500, 10, 20, 30, 40};
    const std::uint64_t second[5] = {600, 11, 21, 31, 41};
    return TaskLine("Mainstr/sum", 3, 2050) + RoundLine(0, 1, first) + RoundLine(1, 3, second) +
           EndLine(true) + TaskLine("real_dna_found/4096", 200, 40) + EndLine(false);
}

TEST(CompareProtocol, WhatTheChildWritesTheParentReads) {
    const std::string output = TwoTasks();
    EXPECT_EQ(output.substr(0, output.find('\n', output.find("round"))),
              "task Mainstr/sum 3 2050\nround 0 1 500 10 40 20 30");
    std::vector<ProcessTask> tasks(2);
    ASSERT_TRUE(ParseChild(output, tasks));
    ASSERT_EQ(tasks[0].rounds.size(), 2u);
    const Round& r = tasks[0].rounds[0];
    EXPECT_EQ(r.self, 0);
    EXPECT_EQ(r.placement, 1);
    EXPECT_EQ(r.probe, 500u);
    EXPECT_EQ(r.a, 10.0 * 40.0);     // A's samples: slots 1 and 4
    EXPECT_EQ(r.other, 20.0 * 30.0); // the other's: slots 2 and 3
    const Round made = MakeRound(1, 3, {600, 11, 21, 31, 41});
    EXPECT_EQ(tasks[0].rounds[1].self, made.self);
    EXPECT_EQ(tasks[0].rounds[1].placement, made.placement);
    EXPECT_EQ(tasks[0].rounds[1].a, made.a);
    EXPECT_EQ(tasks[0].rounds[1].other, made.other);
    EXPECT_TRUE(tasks[0].enough);
    EXPECT_TRUE(tasks[1].rounds.empty());
    EXPECT_FALSE(tasks[1].enough);
}

TEST(CompareProtocol, AWindowsChildsLineEndsReadTheSame) {
    std::string output;
    for (char c : TwoTasks())
        output += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::vector<ProcessTask> tasks(2);
    ASSERT_TRUE(ParseChild(output, tasks));
    EXPECT_EQ(tasks[0].rounds.size(), 2u);
    EXPECT_FALSE(tasks[1].enough);
}

TEST(CompareProtocol, OutputWithoutAnEndLineIsRefused) {
    const std::string output = TwoTasks();
    const std::string lastEnd = EndLine(false);
    const std::string firstEnd = EndLine(true);
    // The last task's end line missing: a child that stopped before it finished.
    std::vector<ProcessTask> tasks(2);
    EXPECT_FALSE(ParseChild(output.substr(0, output.size() - lastEnd.size()), tasks));
    // The first task's end line missing, the second's there.
    std::string noFirstEnd = output;
    noFirstEnd.erase(noFirstEnd.find(firstEnd), firstEnd.size());
    tasks.assign(2, {});
    EXPECT_FALSE(ParseChild(noFirstEnd, tasks));
}

TEST(CompareProtocol, OtherOutputNotAsTheChildWritesItIsRefused) {
    const std::string output = TwoTasks();
    std::vector<ProcessTask> three(3), one(1);
    EXPECT_FALSE(ParseChild(output, three)); // fewer tasks than asked for
    EXPECT_FALSE(ParseChild(output, one));   // more
    std::vector<ProcessTask> tasks(1);
    EXPECT_FALSE(ParseChild("task t 1 1\nround 0 1 500\nend enough\n", tasks)); // a short round
    tasks.assign(1, {});
    EXPECT_FALSE(ParseChild("task t 1 1\nend maybe\n", tasks)); // neither enough nor contended
}

// A child that the time limit's end stopped says so in the task it stopped, and only there.
TEST(CompareProtocol, AStoppedLineMarksItsOwnTask) {
    const std::uint64_t ticks[5] = {500, 10, 20, 30, 40};
    const std::string output = TaskLine("Mainstr/sum", 3, 2050) + RoundLine(0, 0, ticks) +
                               EndLine(true) + TaskLine("Mainstr/sum_x", 3, 2050) + StoppedLine() +
                               EndLine(false);
    EXPECT_EQ(StoppedLine(), "stopped\n");
    std::vector<ProcessTask> tasks(2);
    ASSERT_TRUE(ParseChild(output, tasks));
    EXPECT_FALSE(tasks[0].stopped);
    EXPECT_TRUE(tasks[1].stopped);
    EXPECT_TRUE(tasks[1].rounds.empty());
    // Outside a task, or with more on its line, it is not a child's line.
    for (const std::string& wrong :
         {StoppedLine() + output, TaskLine("t", 1, 1) + EndLine(true) + StoppedLine(),
          TaskLine("t", 1, 1) + "stopped early\n" + EndLine(false)}) {
        std::vector<ProcessTask> one(wrong.find("Mainstr") == std::string::npos ? 1 : 2);
        EXPECT_FALSE(ParseChild(wrong, one)) << wrong;
    }
}

} // namespace
