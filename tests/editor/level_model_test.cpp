// The level model's editing operations, called directly.
#include <gtest/gtest.h>

#include "editor/editing.h"
#include "tests/editor/model_print.h"

namespace {

// Fixture that gives each test a fresh Level and EditorState. The helpers set the cursor, fill a
// whole slot with one code and count cells, so a test can check both the cells it expects changed
// and that no other cell moved.
class EditorModel : public ::testing::Test {
protected:
    // The model as the editor starts.
    void reset_model()
    {
        // Both members are replaced by value-initialised objects. Loops that call this between
        // cases therefore start each case with the default grid, title, stages and cursors.
        level = Level{};
        editor_state = EditorState{};
    }

    void at(int column, int row)
    {
        // The values are cast to int16 without range checks, so a column of 300 or -4 reaches the
        // editing functions as given, as the out-of-range test needs.
        editor_state.cursor_column = static_cast<std::int16_t>(column);
        editor_state.cursor_row = static_cast<std::int16_t>(row);
    }
    // Every cell of a slot holds code, so copies and holes show.
    void paint_slot(int slot, TileCode code)
    {
        // level.grid[slot] is indexed column first, so each element filled here is one column's
        // GRID_ROWS cells.
        for (auto& column : level.grid[slot])
            column.fill(code);
    }
    int cells_holding(int slot, TileCode code)
    {
        // The count runs over all GRID_COLUMNS × GRID_ROWS cells of the slot. Tests compare it
        // with that total minus the cells they expect changed, for example total - 8 after a 4 × 2
        // brush.
        int count = 0;
        for (const auto& column : level.grid[slot])
            count += static_cast<int>(std::count(column.begin(), column.end(), code));
        return count;
    }

    Level level;
    EditorState editor_state;
};

TEST_F(EditorModel, StartsAsOneEmptyDefaultStage)
{
    // The grid, title and picker are changed first, so the checks below prove that reset_model
    // restores them rather than seeing untouched defaults.
    level.grid[3][5][2] = 9;
    level.title = "x";
    editor_state.picker_x = 4;
    reset_model();
    // A default level has one stage, yet every stages entry, the unused ones included, must hold
    // width 16, time 0 and task 0.
    EXPECT_EQ(level.stage_count, 1);
    for (const Stage& stage : level.stages) {
        EXPECT_EQ(stage.width, 16);
        EXPECT_EQ(stage.time, 0);
        EXPECT_EQ(stage.task, 0);
    }
    for (int slot = 0; slot < STAGE_SLOTS; ++slot)
        EXPECT_EQ(cells_holding(slot, 0), GRID_COLUMNS * GRID_ROWS);
    EXPECT_FALSE(level.title.has_value());
    EXPECT_FALSE(level.author.has_value());
    EXPECT_EQ(editor_state.picker_x, 0);
    // previous_picker_x starts at 1, while picker_x starts at 0.
    EXPECT_EQ(editor_state.previous_picker_x, 1);
    EXPECT_EQ(editor_state.previous_picker_y, 0);
    EXPECT_EQ(editor_state.selected_tile, 0);
}

TEST_F(EditorModel, PlacingTheSelectedTileFollowsThePairingRules)
{
    struct Case {
        int tile;
        TileCode stored, right;  // right: the cell one column to the right afterwards
    };
    // Each row is {selected tile, code stored at the cursor, code left in the next column}. For
    // example, 69 stores 68 and leaves column 6 empty, 76 stores 76 and writes 78 at column 6, and
    // 103 writes 104 there.
    const Case cases[] = {
        {0, 0, 0},   {68, 68, 0},   {69, 68, 0},     {70, 70, 0},   {71, 70, 0},
        {75, 74, 0}, {76, 76, 78},  {77, 76, 0},     {78, 78, 0},   {79, 78, 0},
        {80, 80, 0}, {102, 102, 0}, {103, 103, 104}, {104, 104, 0}, {109, 109, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        reset_model();
        at(5, 3);
        editor_state.selected_tile = static_cast<std::int16_t>(c.tile);
        place_selected_tile(level, editor_state);
        EXPECT_EQ(level.grid[0][5][3], c.stored);
        EXPECT_EQ(level.grid[0][6][3], c.right);
        // One cell is subtracted per nonzero expected code, so any stray write elsewhere in slot 0
        // fails the check. Tile 0 leaves the whole slot empty.
        EXPECT_EQ(cells_holding(0, 0), GRID_COLUMNS * GRID_ROWS - (c.stored != 0) - (c.right != 0));
    }
}

TEST_F(EditorModel, PartnerTilesBeyondTheLastColumnAreDropped)
{
    // 76 and 103 are the two tiles in the table above that write a partner to the right.
    for (const int tile : {76, 103}) {
        reset_model();
        level.grid[1][0][2] = 7;  // the next slot's first column must not receive it
        // Column 127 is the grid's last column, so the partner would land at column 128.
        at(127, 2);
        editor_state.selected_tile = static_cast<std::int16_t>(tile);
        place_selected_tile(level, editor_state);
        EXPECT_EQ(level.grid[0][127][2], tile);
        EXPECT_EQ(level.grid[1][0][2], 7);
        // Only the cursor cell changed: the partner was dropped, not wrapped into slot 1.
        EXPECT_EQ(cells_holding(0, 0), GRID_COLUMNS * GRID_ROWS - 1);
    }
}

TEST_F(EditorModel, PlaceCodeAndClearCellIgnorePairing)
{
    at(4, 4);
    // Unlike place_selected_tile, place_code stores 69 as 69 rather than 68.
    place_code(level, editor_state, 69);
    EXPECT_EQ(level.grid[0][4][4], 69);
    place_code(level, editor_state, 76);
    // Placing 76 this way writes no 78 partner at column 5.
    EXPECT_EQ(level.grid[0][5][4], 0);
    clear_cell(level, editor_state);
    // clear_cell emptied (4, 4), the only cell that was set, so the whole slot is empty again.
    EXPECT_EQ(cells_holding(0, 0), GRID_COLUMNS * GRID_ROWS);
}

TEST_F(EditorModel, FillRowCoversTheStageWidthOnly)
{
    // The slot is painted with 5 first, so columns the fill skipped are told apart from those it
    // wrote.
    paint_slot(0, 5);
    level.stages[0].width = 20;
    at(9, 6);
    editor_state.selected_tile = 69;
    // The fill covers columns 0 to width - 1 of the cursor's row, whatever the cursor column (here
    // 9). With width 20, columns 0–19 get 69 and columns 20–127 keep 5. Unlike placement, 69 is
    // stored unchanged.
    fill_row(level, editor_state);
    for (int column = 0; column < GRID_COLUMNS; ++column)
        EXPECT_EQ(level.grid[0][column][6], column < 20 ? 69 : 5) << column;
    EXPECT_EQ(cells_holding(0, 69), 20);
}

TEST_F(EditorModel, BrushesLandBottomLeftOnTheCursorAndKeepHoles)
{
    paint_slot(0, 99);
    at(10, 7);
    // With the cursor at (10, 7), brush 7 covers columns 10–13 and rows 6–7. The cursor is the
    // brush's bottom-left cell, so the brush grows right and upward: 8 cells.
    stamp_brush(level, editor_state, 7);
    for (int column = 10; column <= 13; ++column) {
        EXPECT_EQ(level.grid[0][column][6], column % 2 == 0 ? 16 : 17);
        EXPECT_EQ(level.grid[0][column][7], 47);
    }
    EXPECT_EQ(cells_holding(0, 99), GRID_COLUMNS * GRID_ROWS - 8);

    reset_model();
    paint_slot(0, 99);
    at(2, 5);
    // Brush 1 is one column by two rows, landing on rows 4 and 5 of column 2. The cursor does not
    // move.
    stamp_brush(level, editor_state, 1);
    EXPECT_EQ(level.grid[0][2][4], 18);
    EXPECT_EQ(level.grid[0][2][5], 19);
    EXPECT_EQ(cells_holding(0, 99), GRID_COLUMNS * GRID_ROWS - 2);
    EXPECT_EQ(editor_state.cursor_column, 2);
    EXPECT_EQ(editor_state.cursor_row, 5);
}

TEST_F(EditorModel, BrushCellsOutsideTheGridAreDropped)
{
    // Brush 0 fills all four rows; at row 1, column 126 only a 2 x 2 corner fits.
    level.grid[1][0][0] = 7;
    // At column 126 only columns 126–127 exist, and with row 1 as the bottom only rows 0–1 remain.
    // Of these four cells, (126, 1) is a hole, so three cells become nonzero.
    at(126, 1);
    stamp_brush(level, editor_state, 0);
    EXPECT_EQ(level.grid[0][126][0], 4);
    EXPECT_EQ(level.grid[0][127][0], 5);
    EXPECT_EQ(level.grid[0][126][1], 0);  // a hole of the brush
    EXPECT_EQ(level.grid[0][127][1], 12);
    EXPECT_EQ(cells_holding(0, 0), GRID_COLUMNS * GRID_ROWS - 3);
    // Slot 1 keeps its 7 and no other nonzero cell, so the clipped columns did not spill into the
    // next slot.
    EXPECT_EQ(level.grid[1][0][0], 7);
    EXPECT_EQ(cells_holding(1, 0), GRID_COLUMNS * GRID_ROWS - 1);
}

TEST_F(EditorModel, DeleteCopiesOnlyColumnsWithinTheSourceWidth)
{
    // Stage s gets width 16, 50 or 30, time s + 10, task s % 2, and its slot is painted with s +
    // 1.
    level.stage_count = 3;
    const int widths[] = {16, 50, 30};
    for (int s = 0; s < 3; ++s) {
        paint_slot(s, static_cast<TileCode>(s + 1));
        level.stages[s] = Stage{static_cast<std::uint8_t>(widths[s]), static_cast<std::int16_t>(s + 10),
                                static_cast<std::int16_t>(s % 2)};
    }
    editor_state.current_stage = 1;
    at(20, 5);
    editor_state.scroll_column = 8;
    // Deleting stage 1 moves stage 2 down into slot 1. Only the source's 30 columns are copied, so
    // columns 30–127 of slot 1 keep the deleted stage's 2s.
    delete_stage(level, editor_state);

    EXPECT_EQ(level.stage_count, 2);
    EXPECT_EQ(editor_state.current_stage, 1);
    EXPECT_EQ(level.stages[1].width, 30);
    EXPECT_EQ(level.stages[1].time, 12);
    EXPECT_EQ(level.stages[1].task, 0);
    for (int column = 0; column < GRID_COLUMNS; ++column)
        EXPECT_EQ(level.grid[1][column][4], column < 30 ? 3 : 2) << column;
    // Slot 2 took the unused slot 3: empty, width 16, yet its own columns from 16 on stay.
    EXPECT_EQ(level.stages[2].width, 16);
    // Slot 2 receives the default, unused slot 3. Its first 16 columns are copied as empty and the
    // rest keep 3.
    for (int column = 0; column < GRID_COLUMNS; ++column)
        EXPECT_EQ(level.grid[2][column][0], column < 16 ? 0 : 3) << column;
    EXPECT_EQ(cells_holding(0, 1), GRID_COLUMNS * GRID_ROWS);
    // Deletion returns the cursor and scroll to 0. current_stage stays 1, which now indexes the
    // former stage 2.
    EXPECT_EQ(editor_state.cursor_column, 0);
    EXPECT_EQ(editor_state.cursor_row, 0);
    EXPECT_EQ(editor_state.scroll_column, 0);
}

TEST_F(EditorModel, DeletingTheCurrentLastStageSelectsTheNewLast)
{
    level.stage_count = 3;
    // The current stage is the last index. After the count drops to 2, it moves to 1.
    editor_state.current_stage = 2;
    delete_stage(level, editor_state);
    EXPECT_EQ(level.stage_count, 2);
    EXPECT_EQ(editor_state.current_stage, 1);
}

TEST_F(EditorModel, DeletingFromAFullLevelLeavesAPlainEmptyLastSlot)
{
    // Every stage is in use. Slot s is painted with s + 1 and each stage has width 40.
    level.stage_count = MAX_STAGES;
    for (int s = 0; s < MAX_STAGES; ++s) {
        paint_slot(s, static_cast<TileCode>(s + 1));
        level.stages[s] = Stage{40, 5, 1};
    }
    editor_state.current_stage = 0;
    delete_stage(level, editor_state);
    EXPECT_EQ(level.stage_count, MAX_STAGES - 1);
    // Slot 18 now holds the former stage 19 (code 20), copied across its 40 columns.
    EXPECT_EQ(level.grid[18][39][7], 20);
    EXPECT_EQ(level.stages[18].width, 40);
    // The vacated last stage is reset to the defaults, and its first 16 columns are cleared.
    const Stage last = level.stages[19];
    EXPECT_EQ(last.width, 16);
    EXPECT_EQ(last.time, 0);
    EXPECT_EQ(last.task, 0);
    for (int column = 0; column < 16; ++column)
        for (int row = 0; row < GRID_ROWS; ++row)
            EXPECT_EQ(level.grid[19][column][row], 0);
    // Slot 20, past the last stage, is left empty.
    EXPECT_EQ(cells_holding(20, 0), GRID_COLUMNS * GRID_ROWS);
}

TEST_F(EditorModel, InsertShiftsStagesUpAndClearsTheNewOne)
{
    level.stage_count = 2;
    paint_slot(0, 1);
    paint_slot(1, 2);
    paint_slot(2, 9);  // unused slot: columns beyond the copied width keep this
    level.stages[0] = Stage{20, 3, 1};
    level.stages[1] = Stage{16, 4, 2};
    at(30, 6);
    editor_state.scroll_column = 15;
    // Inserting at stage 0 shifts stages 0 and 1 into slots 1 and 2, each copied only across its
    // own width. Slot 1 gets 20 columns of 1 with 2 beyond; slot 2 gets 16 columns of 2 with 9
    // beyond.
    insert_stage(level, editor_state);

    EXPECT_EQ(level.stage_count, 3);
    EXPECT_EQ(editor_state.current_stage, 0);
    // The new stage 0 is fully cleared and has default fields.
    EXPECT_EQ(cells_holding(0, 0), GRID_COLUMNS * GRID_ROWS);
    EXPECT_EQ(level.stages[0].width, 16);
    EXPECT_EQ(level.stages[0].time, 0);
    EXPECT_EQ(level.stages[0].task, 0);
    EXPECT_EQ(level.stages[1].width, 20);
    EXPECT_EQ(level.stages[1].time, 3);
    EXPECT_EQ(level.stages[2].task, 2);
    for (int column = 0; column < GRID_COLUMNS; ++column) {
        EXPECT_EQ(level.grid[1][column][0], column < 20 ? 1 : 2) << column;
        EXPECT_EQ(level.grid[2][column][0], column < 16 ? 2 : 9) << column;
    }
    EXPECT_EQ(editor_state.cursor_column, 0);
    EXPECT_EQ(editor_state.cursor_row, 0);
    EXPECT_EQ(editor_state.scroll_column, 0);
}

TEST_F(EditorModel, InsertAtTwentyAndDeleteAtOneChangeNothing)
{
    // Insert at MAX_STAGES stages and delete with one stage are both refused: the count, grid,
    // width, cursor and scroll of 2 all stay as set.
    for (const bool inserting : {true, false}) {
        const int count = inserting ? MAX_STAGES : 1;
        reset_model();
        level.stage_count = static_cast<std::int16_t>(count);
        paint_slot(0, 3);
        at(5, 5);
        editor_state.scroll_column = 2;
        if (inserting)
            insert_stage(level, editor_state);
        else
            delete_stage(level, editor_state);
        EXPECT_EQ(level.stage_count, count);
        EXPECT_EQ(cells_holding(0, 3), GRID_COLUMNS * GRID_ROWS);
        EXPECT_EQ(level.stages[0].width, 16);
        EXPECT_EQ(editor_state.cursor_column, 5);
        EXPECT_EQ(editor_state.cursor_row, 5);
        EXPECT_EQ(editor_state.scroll_column, 2);
    }
}

// Widths and cursors beyond the grid can only come from a loaded file; the
// operations must stay inside the grid (the sanitizer build watches).
TEST_F(EditorModel, OutOfRangeValuesFromAFileStayInsideTheGrid)
{
    // Widths 200 and 255 exceed GRID_COLUMNS. fill_row must stop after 128 cells.
    level.stages[0].width = 200;
    level.stages[1].width = 255;
    level.stage_count = 2;
    editor_state.selected_tile = 7;
    fill_row(level, editor_state);
    EXPECT_EQ(cells_holding(0, 7), GRID_COLUMNS);
    insert_stage(level, editor_state);
    // Inserting copies stage 0 into slot 1 across at most the grid, so column 127 holds the filled
    // 7.
    EXPECT_EQ(level.grid[1][127][0], 7);
    delete_stage(level, editor_state);
    // Deleting the new, current stage 0 brings the old stage 0 back, width 200 unchanged.
    EXPECT_EQ(level.stages[0].width, 200);
    at(300, 2);
    place_code(level, editor_state, 5);
    stamp_brush(level, editor_state, 0);
    at(-4, 2);
    clear_cell(level, editor_state);
    // No cell holds 5, so place_code at column 300 wrote nothing.
    EXPECT_EQ(cells_holding(0, 5), 0);
}

TEST_F(EditorModel, ModelsAreValuesThatCompareEveryField)
{
    fill_row(level, editor_state);
    const Level copy = level;
    EXPECT_EQ(copy, level);
    // Each change copies the level, edits one field and expects inequality. The grid and stages
    // edits hit the last elements, so == must compare the arrays to their ends.
    const auto differs = [this](void (*change)(Level&)) {
        Level other = level;
        change(other);
        return other != level;
    };
    EXPECT_TRUE(differs([](Level& l) { l.grid[STAGE_SLOTS - 1][GRID_COLUMNS - 1][GRID_ROWS - 1] = 1; }));
    EXPECT_TRUE(differs([](Level& l) { l.stages[MAX_STAGES - 1].task = 1; }));
    EXPECT_TRUE(differs([](Level& l) { l.title = ""; }));  // an empty title is not an unset one
    EXPECT_TRUE(differs([](Level& l) { l.author = "A"; }));
    EXPECT_TRUE(differs([](Level& l) { l.stage_count = 2; }));
    EditorState state = editor_state;
    EXPECT_EQ(state, editor_state);
    state.previous_picker_y = 3;
    EXPECT_NE(state, editor_state);
}

TEST_F(EditorModel, BoundsCheckNamesWhatIsOutOfBounds)
{
    struct Case {
        const char* why;  // "" when the model is within its bounds
        void (*change)(Level&, EditorState&);
    };
    // The first three cases are within bounds; each later case breaks one field and gives the
    // exact message expected.
    const Case cases[] = {
        {"", [](Level&, EditorState&) {}},
        {"",
         [](Level& l, EditorState& s) {  // every field at its far edge
             l.stage_count = MAX_STAGES;
             s.current_stage = MAX_STAGES - 1;
             s.cursor_column = GRID_COLUMNS - 1;
             // With the cursor at GRID_COLUMNS - 1 and scroll at its maximum, the cursor stays
             // inside the 16-column view that the "is 16" case below implies.
             s.scroll_column = MAX_SCROLL_COLUMN;
             s.cursor_row = GRID_ROWS - 1;
             l.stages[0] = Stage{MAX_STAGE_WIDTH, MAX_TIME, MAX_LOADED_TASK};
             s.picker_x = PICKER_COLUMNS - 1;
             s.picker_y = PICKER_ROWS - 1;
         }},
        {"", [](Level&, EditorState& s) { s.current_stage = 5; }},  // F9 may leave it past the count
        {"stage_count is 0", [](Level& l, EditorState&) { l.stage_count = 0; }},
        {"stage_count is 21", [](Level& l, EditorState&) { l.stage_count = 21; }},
        {"current_stage is -1", [](Level&, EditorState& s) { s.current_stage = -1; }},
        {"current_stage is 20", [](Level&, EditorState& s) { s.current_stage = 20; }},
        {"cursor_column is 128", [](Level&, EditorState& s) { s.cursor_column = 128; }},
        {"cursor_row is 8", [](Level&, EditorState& s) { s.cursor_row = 8; }},
        {"scroll_column is 113",
         [](Level&, EditorState& s) {
             // Cursor 120 keeps cursor - scroll at 7, inside the view, so only the scroll limit
             // itself fails.
             s.cursor_column = 120;
             s.scroll_column = 113;
         }},
        {"cursor_column - scroll_column is 16", [](Level&, EditorState& s) { s.cursor_column = 16; }},
        {"cursor_column - scroll_column is -1", [](Level&, EditorState& s) { s.scroll_column = 1; }},
        {"stage 19 width is 15", [](Level& l, EditorState&) { l.stages[19].width = 15; }},
        {"stage 0 width is 129", [](Level& l, EditorState&) { l.stages[0].width = 129; }},
        {"stage 4 time is 64", [](Level& l, EditorState&) { l.stages[4].time = 64; }},
        {"stage 4 time is -1", [](Level& l, EditorState&) { l.stages[4].time = -1; }},
        {"stage 2 task is 4", [](Level& l, EditorState&) { l.stages[2].task = 4; }},
        {"picker_x is 10", [](Level&, EditorState& s) { s.picker_x = 10; }},
        {"picker_y is 11", [](Level&, EditorState& s) { s.picker_y = 11; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        reset_model();
        c.change(level, editor_state);
        const ModelCheck check = within_model_bounds(level, editor_state);
        // ok must be true exactly when the expected reason is empty, and why must match that text
        // exactly.
        EXPECT_EQ(check.ok, std::string(c.why).empty());
        EXPECT_EQ(check.why, c.why);
    }
}

TEST_F(EditorModel, TaskNames)
{
    // Codes 0 and 1 have their own names; codes 2 and 3 fall back to "TASK n".
    EXPECT_STREQ(task_name(0), "NONE");
    EXPECT_STREQ(task_name(1), "COLLECT SKYVANE");
    EXPECT_STREQ(task_name(2), "TASK 2");
    EXPECT_STREQ(task_name(3), "TASK 3");
}

}  // namespace
