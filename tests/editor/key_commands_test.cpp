// Key commands through the editor's real loop, as tables of key scripts.
#include <filesystem>
#include <gtest/gtest-spi.h>
#include <iterator>

#include "editor/editing.h"
#include "editor/editor.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/model_print.h"

namespace {

using EditorKeys = EditorTest;

// Counts every entry directly inside the working directory, files and folders alike, without
// descending into subfolders; a test compares the count to see whether a command wrote a file.
std::size_t folder_entries()
{
    const std::filesystem::directory_iterator entries(std::filesystem::current_path());
    // A directory_iterator is single-pass, so std::distance walks the listing once and consumes
    // it; the iterator built above cannot be reused afterwards.
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

// The state after a script; anything not named has its fresh-start value.
struct StateCase {
    const char* script;
    // The defaults are the fresh-start values, so a case names only what its script changes: the
    // cursor at column 0 of a 16-column stage, one stage, row 0, and the picker at (0,0).
    int column = 0, scroll = 0, width = 16, row = 0, stage = 0, count = 1;
    int time = 0, task = 0, picker_x = 0, picker_y = 0;
};

// Example: sixteen Right presses take the cursor to column 16, one past the 16-column view, so
// scroll and width each grow by one. "z*64" wraps the time from 63 back to 0, "t t t" cycles the
// task 1, 2, 0, and "F10*25" stops at 20 stages.
const StateCase STATE_CASES[] = {
    {.script = ""},
    {.script = "Right*15 Right", .column = 16, .scroll = 1, .width = 17},
    {.script = "Right*127 Right", .column = 127, .scroll = 112, .width = 128},
    {.script = "PgUp", .column = 16, .scroll = 1, .width = 17},
    {.script = "PgUp*7", .column = 112, .scroll = 97, .width = 113},
    {.script = "PgUp*7 Right*15 Left*15 PgUp", .column = 112, .scroll = 97, .width = 128},
    {.script = "Right*10 PgDn", .column = 10, .scroll = 10},
    {.script = "Right*20 PgDn", .column = 4, .scroll = 4, .width = 21},
    {.script = "+*24 End", .column = 39, .scroll = 24, .width = 40},
    {.script = "Right*16 -", .column = 15, .scroll = 0, .width = 16},
    {.script = "Right*16 - -", .column = 15, .scroll = 0, .width = 16},
    {.script = "Right*5 -", .column = 5},
    {.script = "+*95", .width = 111},
    {.script = "+*96", .width = 112},
    {.script = "+*97", .width = 112},
    {.script = "+*97 End Right*16", .column = 127, .scroll = 112, .width = 128},
    {.script = "Right*127 A", .column = 127, .scroll = 112, .width = 128},
    {.script = "Down*3 \"HI!\"", .column = 3, .row = 3},
    {.script = "Right*20 Down*2 Home", .width = 21, .row = 2},
    {.script = "Down*9", .row = 7},
    {.script = "Down*3 Up*5"},
    {.script = "Left"},
    {.script = "Right*20 Left*5", .column = 15, .scroll = 5, .width = 21},
    {.script = "Right*20 Left*16", .column = 4, .scroll = 4, .width = 21},
    {.script = "F10 F10 F8 F8 F9", .stage = 2, .count = 2},
    {.script = "F10 F10 F8 F8 F9 F8", .stage = 2, .count = 2},
    {.script = "F10 F10 F8 F8 F9 F7", .stage = 1, .count = 2},
    {.script = "F10 Down*3 Right*20 F8", .row = 3, .stage = 1, .count = 2},
    {.script = "F7"},
    {.script = "F9"},
    {.script = "F10*25", .count = 20},
    {.script = "F6*19", .count = 20},
    {.script = "F6*25", .count = 20},
    {.script = "@", .count = 2},
    {.script = "F5"},
    {.script = "F10 F8 F5", .count = 1},
    {.script = "F10 ?", .column = 1, .count = 2},
    {.script = "z", .time = 1},
    {.script = "u", .time = 63},
    {.script = "u z", .time = 0},
    {.script = "z*63", .time = 63},
    {.script = "z*64", .time = 0},
    {.script = "t", .task = 1},
    {.script = "t t", .task = 2},
    {.script = "t t t", .task = 0},
    {.script = "F10 F8 t z*3 F7", .count = 2},
    {.script = "d*12", .picker_x = 9},
    {.script = "d a a"},
    {.script = "s*12", .picker_y = 10},
    {.script = "s*3 d*4 w", .picker_x = 4, .picker_y = 2},
    {.script = "ext:0x73 ext:0x74", .task = 1, .picker_y = 1},  // Ctrl+Left, Ctrl+Right
    {.script = "h 8 9 F4 Ins 0x7B 0x7F 0xFF"},
};

TEST_F(EditorKeys, ScriptsLeaveTheExpectedState)
{
    for (const StateCase& c : STATE_CASES) {
        SCOPED_TRACE(c.script);
        // Each case starts from a fresh session, so no case depends on what an earlier script left
        // behind.
        restart();
        run_keys(c.script);
        // A default-constructed state holds the fresh-start values for every field the case does
        // not set, so any other field a script changes fails the comparison.
        EditorState expected;
        expected.cursor_column = static_cast<std::int16_t>(c.column);
        expected.scroll_column = static_cast<std::int16_t>(c.scroll);
        expected.cursor_row = static_cast<std::int16_t>(c.row);
        expected.current_stage = static_cast<std::int16_t>(c.stage);
        expected.picker_x = static_cast<std::int16_t>(c.picker_x);
        expected.picker_y = static_cast<std::int16_t>(c.picker_y);
        // The frame after the last key has drawn the picker where it stands.
        expected.previous_picker_x = expected.picker_x;
        expected.previous_picker_y = expected.picker_y;
        // The selected tile is derived from the picker as row times ten plus column, e.g. "s*3 d*4
        // w" leaves the picker at (4,2) and selects tile 24.
        expected.selected_tile = static_cast<std::int16_t>(c.picker_y * 10 + c.picker_x);
        EXPECT_EQ(editor_state, expected);
        // Only the stage at the current index is checked, as a {width, time, task} triple built
        // from the case.
        EXPECT_EQ(level.stages[editor_state.current_stage],
                  (Stage{static_cast<std::uint8_t>(c.width), static_cast<std::int16_t>(c.time),
                         static_cast<std::int16_t>(c.task)}));
        EXPECT_EQ(level.stage_count, c.count);
    }
}

// Cells that hold something after a script: columns first..last of one row of
// one slot. Every other cell of every slot must still be 0.
struct CellRun {
    // slot picks the stage's grid, and first..last is an inclusive column span on one row, so a
    // run with first equal to last is a single cell.
    int slot, row, first, last, code;
};
struct CellCase {
    const char* script;
    std::vector<CellRun> runs;
};

const CellCase CELL_CASES[] = {
    {"s*6 d*9 Space", {{0, 0, 0, 0, 68}}},
    {"s*7 d*9 Space", {{0, 0, 0, 0, 78}}},
    {"s*6 d*8 Space", {{0, 0, 0, 0, 68}}},
    {"s*8 Space", {{0, 0, 0, 0, 80}}},
    {"s*7 d*6 Space", {{0, 0, 0, 0, 76}, {0, 0, 1, 1, 78}}},
    {"s*7 d*7 Space", {{0, 0, 0, 0, 76}}},
    {"s*10 d*3 Space", {{0, 0, 0, 0, 103}, {0, 0, 1, 1, 104}}},
    {"s*10 d*4 Space", {{0, 0, 0, 0, 104}}},
    {"Right*127 s*7 d*6 Space", {{0, 0, 127, 127, 76}}},
    {"Down*3 \"HI!\"", {{0, 3, 0, 0, 117}, {0, 3, 1, 1, 118}, {0, 3, 2, 2, 139}}},
    {"\".,?ZA\"", {{0, 0, 0, 0, 136}, {0, 0, 1, 1, 137}, {0, 0, 2, 2, 138}, {0, 0, 3, 3, 135}, {0, 0, 4, 4, 110}}},
    {"Right*127 A", {{0, 0, 127, 127, 110}}},
    {"Down*7 Right*10 7",
     {{0, 6, 10, 10, 16}, {0, 6, 11, 11, 17}, {0, 6, 12, 12, 16}, {0, 6, 13, 13, 17}, {0, 7, 10, 13, 47}}},
    {"Down*5 Right*2 1", {{0, 4, 2, 2, 18}, {0, 5, 2, 2, 19}}},
    {"Down*3 d l 5",
     {{0, 3, 0, 0, 1}, {0, 3, 1, 1, 14}, {0, 3, 2, 15, 1}, {0, 2, 0, 0, 41}, {0, 2, 1, 1, 42}, {0, 2, 2, 2, 43}}},
    {"Down*7 Right*2 6",
     {{0, 5, 2, 2, 44}, {0, 5, 3, 3, 59}, {0, 6, 2, 2, 55}, {0, 6, 3, 3, 56}, {0, 7, 2, 2, 57}, {0, 7, 3, 3, 58}}},
    {"+*4 s*6 d*9 l", {{0, 0, 0, 19, 69}}},
    {"d Space Right Space Left Del", {{0, 0, 1, 1, 1}}},
    {"d 8 9 h ext:0x20", {{0, 0, 0, 0, 1}}},       // an extended key of scan code 0x20 acts as Space
    {"d F7 F8 F9 F10 ext:0x52 ext:0x53", {}},      // extended keys never type letters
    {"d F10 F8 Space F9 F10", {{1, 0, 0, 0, 1}}},  // a dropped stage keeps its tiles
    {"d Space @", {{1, 0, 0, 0, 1}}},
    {"d Space F10 F5", {}},
    {"F10 ?", {{0, 0, 0, 0, 138}}},
};

TEST_F(EditorKeys, ScriptsWriteExactlyTheExpectedCells)
{
    for (const CellCase& c : CELL_CASES) {
        SCOPED_TRACE(c.script);
        restart();
        run_keys(c.script);
        // Value-initialised, so every cell starts at 0 and only the cells named by runs are set.
        auto expected = decltype(level.grid){};
        for (const CellRun& run : c.runs)
            for (int column = run.first; column <= run.last; ++column)
                expected[run.slot][column][run.row] = static_cast<TileCode>(run.code);
        // Whole-grid equality is the fast path; only on a mismatch does the test walk every cell
        // and report each one that differs, rather than a single unreadable grid dump.
        if (level.grid == expected)
            continue;
        for (int slot = 0; slot < STAGE_SLOTS; ++slot)
            for (int column = 0; column < GRID_COLUMNS; ++column)
                for (int row = 0; row < GRID_ROWS; ++row)
                    if (level.grid[slot][column][row] != expected[slot][column][row])
                        ADD_FAILURE() << "cell (" << slot << ", " << column << ", " << row << ") holds "
                                      << int(level.grid[slot][column][row]) << ", not "
                                      << int(expected[slot][column][row]);
    }
}

// One turn consumes one key, and both an ordinary 27 and an extended 27 end the loop. Once the
// queue is empty the turn reports that the keyboard closed instead of waiting.
TEST_F(EditorKeys, EscapeAndScanCode27EndTheLoop)
{
    headless_push_key('d');
    headless_push_key(27);
    headless_push_extended(27);
    headless_push_extended(0x01);  // Escape's own scan code is just an unlisted code
    EXPECT_EQ(editor_turn(editor), TurnResult::Continue);
    EXPECT_EQ(editor_turn(editor), TurnResult::Quit);
    EXPECT_EQ(editor_turn(editor), TurnResult::Quit);
    EXPECT_EQ(editor_turn(editor), TurnResult::Continue);
    EXPECT_EQ(editor_turn(editor), TurnResult::Closed);  // no keys left
}

// A script that ends inside a prompt has not done what its test expects:
// the turn says the keyboard closed, and the fixture fails the test instead
// of letting it pass on what ran so far.
TEST_F(EditorKeys, KeysRunningOutInsideAPromptFailTheTest)
{
    // Every script ends while a prompt still waits for more typing, either mid-answer or before a
    // second answer.
    for (const char* script : {"F1 \"half a tit\"", "d F1 \"T\" Enter", "F2 \"NA\"", "Right = \"X\""}) {
        SCOPED_TRACE(script);
        restart();
        TurnResult result = TurnResult::Continue;
        // The assignment sits inside the macro so the turn's result is kept while the fixture's
        // own failure is caught and checked for its message.
        EXPECT_NONFATAL_FAILURE(result = run_keys(script), "ran out inside a prompt");
        EXPECT_EQ(result, TurnResult::Closed);
        // The command asked, and gave up without changing the level.
        EXPECT_EQ(level, Level{});
    }
    // Even "F2 \"NA\"", a save prompt cut short, must not have written a file.
    EXPECT_EQ(folder_entries(), 2u);  // nothing saved beside STD.FNT and TILS.PCX
}

TEST_F(EditorKeys, SelectedTileIsRecomputedAfterEveryKey)
{
    for (const char* script : {"8", "9", "h", "F4"}) {
        // The tile is planted before each key, and the session is not restarted between keys, so a
        // result of 0 proves the key recomputed it from the picker at (0,0).
        editor_state.selected_tile = 55;
        run_keys(script);
        EXPECT_EQ(editor_state.selected_tile, 0) << script;
    }
}

TEST_F(EditorKeys, SemicolonAndF1BothAskForTitleAndAuthor)
{
    for (const char* key : {";", "F1"}) {
        // Each key gets a fresh model, so the second key cannot pass on the first key's answers.
        reset_model();
        run_keys(std::string(key) + " \"Sky\" Enter \"Me\" Enter");
        EXPECT_EQ(level.title, "Sky") << key;
        EXPECT_EQ(level.author, "Me") << key;
    }
}

TEST_F(EditorKeys, SaveAndLoadKeysReachTheProjectFile)
{
    // Here d then Space places tile 1 at the first cell; F2 and < each write a file named by the
    // typed answer plus .OBJ.
    run_keys("d Space F2 \"ONE\" Enter < \"TWO\" Enter");
    EXPECT_TRUE(std::filesystem::exists("ONE.OBJ"));
    EXPECT_TRUE(std::filesystem::exists("TWO.OBJ"));

    // A failed load is silent and changes nothing; a good one brings the tile back.
    run_keys("Del F3 \"NOSUCH\" Enter");
    // Del emptied the cell before the failed load, so a load that changed anything would show
    // here.
    EXPECT_EQ(level.grid[0][0][0], 0);
    run_keys("= \"ONE\" Enter");
    // The = key loads the file named ONE, bringing back the tile saved before the Del.
    EXPECT_EQ(level.grid[0][0][0], 1);
}

}  // namespace
