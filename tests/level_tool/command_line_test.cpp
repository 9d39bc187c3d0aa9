// skyvane-level's command line: help for every subcommand, and status 2 with
// one line saying what is wrong for a command line it cannot understand.
#include <string>
#include <vector>

#include "tests/level_tool/level_tool_fixture.h"

using CommandLineTest = LevelToolTest;

TEST_F(CommandLineTest, HelpForEveryCommand)
{
    struct Case {
        std::vector<std::string> args;
        std::string first_line;
    };
    const Case cases[] = {
        {{"--help"}, "Usage: skyvane-level COMMAND [ARGUMENTS...]"},
        {{"help"}, "Usage: skyvane-level COMMAND [ARGUMENTS...]"},
        {{"check", "--help"}, "Usage: skyvane-level check FILE..."},
        {{"build", "-h"}, "Usage: skyvane-level build NAME... [--compressor PROGRAM]"},
        // Help wins over everything else on the line, and touches nothing.
        {{"build", "LVL", "--help", "--compressor", "/nothing"},
         "Usage: skyvane-level build NAME... [--compressor PROGRAM]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.at(0) + " " + c.args.back());
        const ToolRun run = run_tool(c.args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        ASSERT_FALSE(run.out.empty());
        EXPECT_EQ(lines_of(run.out).at(0), c.first_line);
    }
    EXPECT_TRUE(listing().empty());
}

TEST_F(CommandLineTest, WhatItCannotUnderstand)
{
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"draw"}, "skyvane-level: unknown command 'draw'\nTry 'skyvane-level --help'.\n"},
        {{"check"}, "skyvane-level check: no file to check\nTry 'skyvane-level check --help'.\n"},
        {{"check", "--json", "A.OBJ"},
         "skyvane-level check: unknown option '--json'\nTry 'skyvane-level check --help'.\n"},
        {{"build"}, "skyvane-level build: no level to build\nTry 'skyvane-level build --help'.\n"},
        {{"build", "LVL", "--compressor"},
         "skyvane-level build: option '--compressor' needs a value\nTry 'skyvane-level build --help'.\n"},
        {{"build", "--help=yes"},
         "skyvane-level build: option '--help' takes no value\nTry 'skyvane-level build --help'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.at(0));
        const ToolRun run = run_tool(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.error);
    }
    // Without any words the overview goes to standard error.
    const ToolRun bare = run_tool({});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(lines_of(bare.err).at(0), "Usage: skyvane-level COMMAND [ARGUMENTS...]");

    // "--" ends the options: a file may start with a dash.
    write_bytes(dir / "-odd.86s", Bytes{});
    const ToolRun dashed = run_tool({"check", "--", "-odd.86s"});
    EXPECT_EQ(dashed.status, 1);
    EXPECT_EQ(lines_of(dashed.out).at(0).substr(0, 10), "-odd.86s: ");
}
