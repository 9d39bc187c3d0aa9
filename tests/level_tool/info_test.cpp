// skyvane-level info: what is in levels saved by the editor and in files made
// by hand with codes and texts no key gives, as text and as JSON that a JSON
// reader (Python's) takes.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "level/level_format.h"
#include "tests/level_tool/level_tool_fixture.h"

namespace fs = std::filesystem;

namespace {

class InfoTest : public LevelToolTest {
protected:
    // What Python's json module reads from the text: the value repr()
    // prints, one line per file.
    std::string as_python_reads(const std::string& json) const
    {
        write_bytes(root / "info.json", Bytes(json.begin(), json.end()));
        std::ofstream(root / "read.py") << "import json\n"
                                           "for level in json.load(open('info.json', encoding='ascii')):\n"
                                           "    print(repr(level))\n";
        const fs::path out = root / "read.out";
        EXPECT_EQ(run_quietly({"/bin/sh", "-c", "/usr/bin/python3 read.py > read.out"}, root), 0);
        const Bytes text = read_bytes(out);
        return std::string(text.begin(), text.end());
    }
};

}  // namespace

TEST_F(InfoTest, LevelsSavedByTheEditor)
{
    run_editor(
        "\"HI!\" Down d d Space 3 "    // stage 1: 3 letters, brush 3 over a tile: 11
        "F10 F8 +*4 z*15 t Down*7 l "  // stage 2: width 20, 60 s, a row of 20
        "F10 F8 t t t z*63 "           // stage 3: task 3 (wraps to NONE), time 252 s
        "F1 \"Sky \\\"castle\\\"\" Enter \"ME\" Enter F2 \"LVL\" Enter "
        "F9 F9 F2 \"ONE\" Enter Esc");
    const ToolRun run = run_tool({"info", "LVL.OBJ", "ONE.OBJ"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "LVL.OBJ\n"
              "  title:  Sky \"castle\"\n"
              "  author: ME\n"
              "  stages: 3\n"
              "  stage 1: width 16, time 0 s, task NONE, 11 cells not sky\n"
              "  stage 2: width 20, time 60 s, task COLLECT SKYVANE, 20 cells not sky\n"
              "  stage 3: width 16, time 252 s, task NONE, 0 cells not sky\n"
              "\n"
              "ONE.OBJ\n"
              "  title:  Sky \"castle\"\n"
              "  author: ME\n"
              "  stages: 1\n"
              "  stage 1: width 16, time 0 s, task NONE, 11 cells not sky\n");

    const ToolRun json = run_tool({"info", "--json", "LVL.OBJ", "ONE.OBJ"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(as_python_reads(json.out),
              "{'file': 'LVL.OBJ', 'title': 'Sky \"castle\"', 'author': 'ME', 'stage_count': 3, 'stages': ["
              "{'stage': 1, 'width': 16, 'time_seconds': 0, 'task': 0, 'task_name': 'NONE', 'non_sky_cells': 11}, "
              "{'stage': 2, 'width': 20, 'time_seconds': 60, 'task': 1, 'task_name': 'COLLECT SKYVANE', "
              "'non_sky_cells': 20}, "
              "{'stage': 3, 'width': 16, 'time_seconds': 252, 'task': 0, 'task_name': 'NONE', 'non_sky_cells': 0}]}\n"
              "{'file': 'ONE.OBJ', 'title': 'Sky \"castle\"', 'author': 'ME', 'stage_count': 1, 'stages': ["
              "{'stage': 1, 'width': 16, 'time_seconds': 0, 'task': 0, 'task_name': 'NONE', 'non_sky_cells': 11}]}\n");
}

// What only a file made elsewhere can hold: task 3, a width of 128, tile
// codes past the sheet, control and non-ASCII bytes in the texts.
TEST_F(InfoTest, FilesMadeByHand)
{
    auto level = std::make_unique<Level>();
    level->stage_count = 2;
    level->title = std::string("A\\B\x01\xE9");
    level->author = std::string("");
    level->stages[0] = {128, 63, 3};
    level->stages[1] = {16, 1, 2};
    for (int column = 0; column < 128; ++column)
        level->grid[0][column][7] = static_cast<TileCode>(150 + column % 100);
    level->grid[1][15][0] = 255;
    write_bytes(dir / "HAND.OBJ", encode_project(*level));

    const ToolRun run = run_tool({"info", "HAND.OBJ"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "HAND.OBJ\n"
              "  title:  A\\B\\x01\\xE9\n"
              "  author: \n"
              "  stages: 2\n"
              "  stage 1: width 128, time 252 s, task TASK 3, 128 cells not sky\n"
              "  stage 2: width 16, time 4 s, task TASK 2, 1 cells not sky\n");
    const ToolRun json = run_tool({"info", "HAND.OBJ", "--json"});
    EXPECT_EQ(
        as_python_reads(json.out),
        "{'file': 'HAND.OBJ', 'title': 'A\\\\B\\x01é', 'author': '', 'stage_count': 2, 'stages': ["
        "{'stage': 1, 'width': 128, 'time_seconds': 252, 'task': 3, 'task_name': 'TASK 3', 'non_sky_cells': 128}, "
        "{'stage': 2, 'width': 16, 'time_seconds': 4, 'task': 2, 'task_name': 'TASK 2', 'non_sky_cells': 1}]}\n");
}

// A file that is no level: one line on standard error, status 1, and the
// others still shown; in JSON an "error" in its place.
TEST_F(InfoTest, FilesThatAreNoLevel)
{
    run_editor("F2 \"LVL\" Enter Esc");
    Bytes cut = read_bytes(dir / "LVL.OBJ");
    cut.resize(20);
    write_bytes(dir / "CUT.OBJ", cut);

    const ToolRun run = run_tool({"info", "NONE.OBJ", "LVL.OBJ", "CUT.OBJ"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "skyvane-level info: NONE.OBJ: cannot read: no such file\n"
              "skyvane-level info: CUT.OBJ: cut short in stage 1 (byte 20)\n");
    EXPECT_EQ(lines_of(run.out).at(0), "LVL.OBJ");
    EXPECT_EQ(lines_of(run.out).size(), 5u);

    const ToolRun json = run_tool({"info", "--json", "NONE.OBJ", "LVL.OBJ", "CUT.OBJ"});
    EXPECT_EQ(json.status, 1);
    const std::vector<std::string> levels = lines_of(as_python_reads(json.out));
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0], "{'file': 'NONE.OBJ', 'error': 'cannot read: no such file'}");
    EXPECT_EQ(levels[1].substr(0, 27), "{'file': 'LVL.OBJ', 'title'");
    EXPECT_EQ(levels[2], "{'file': 'CUT.OBJ', 'error': 'cut short in stage 1 (byte 20)'}");
}
