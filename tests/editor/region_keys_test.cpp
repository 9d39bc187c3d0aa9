// Selections, the clipboard, fills and the stage commands through the
// editor's real loop: keys and mouse gestures from key scripts, compared with
// == on the level, the cursors and the selection; each change undone and
// redone as one step; what the news line and the view show.
#include <string>
#include <vector>

#include "editor/regions.h"
#include "gfx/frame_buffer.h"
#include "platform/host_headless.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/model_print.h"

namespace {

using RegionKeys = EditorTest;

std::string view_pixel(int column, int row)
{
    return std::to_string(8 * column + 4) + "," + std::to_string(8 * row + 4);
}
std::string picker_pixel(int column, int row)
{
    return std::to_string(150 + 8 * column + 4) + "," + std::to_string(8 * row + 4);
}

// Rows of tiles to copy from: row r of columns 0..15 holds tile r + 1.
constexpr const char* PAINTED_ROWS = "d l Down d l Down d l Down d l Home Up*3";

// The same rectangle selected with Shift and the cursor keys and with a
// Shift+drag: same selection, same cursors, same level.
TEST_F(RegionKeys, ShiftKeysAndShiftDragSelectTheSameCells)
{
    struct Case {
        const char* what;
        std::string keys;
        std::string drag;
        CellRect want;
    };
    const Case cases[] = {
        {"down and right",
         "Right*2 Down Shift+Right*4 Shift+Down*2",
         "Shift+drag:" + view_pixel(2, 1) + "," + view_pixel(6, 3),
         {2, 1, 6, 3}},
        {"up and left",
         "Right*6 Down*3 Shift+Left*4 Shift+Up*2",
         "Shift+drag:" + view_pixel(6, 3) + "," + view_pixel(2, 1),
         {2, 1, 6, 3}},
        {"one cell",
         "Right*3 Down*7 Shift+Up Shift+Down",
         "Shift+drag:" + view_pixel(3, 7) + "," + view_pixel(3, 7),
         {3, 7, 3, 7}},
        {"a slow drag in a scrolled view",
         "Right*20 Shift+Left*5 Shift+Down*7",
         "Right*20 Shift+drag:" + view_pixel(15, 0) + "," + view_pixel(10, 7) + ",40",
         {15, 0, 20, 7}},
        {"a drag that leaves the view stops at its edge",
         "Right*2 Down*2 Shift+Right*13 Shift+Down",
         "Shift+drag:" + view_pixel(2, 2) + ",200,30",
         {2, 2, 15, 3}},
        {"a drag past the view's bottom",
         "Down*5 Shift+Down*2 Shift+Right",
         "Shift+drag:" + view_pixel(0, 5) + ",12,99",
         {0, 5, 1, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        run_keys(c.keys);
        ASSERT_TRUE(editor.selection.has_value());
        EXPECT_EQ(editor.selection->rect(), c.want);
        const Level want_level = level;
        const EditorState want_state = editor_state;
        restart();
        run_keys(c.drag);
        ASSERT_TRUE(editor.selection.has_value());
        EXPECT_EQ(editor.selection->rect(), c.want);
        EXPECT_EQ(level, want_level);
        EXPECT_EQ(editor_state, want_state);
    }
}

TEST_F(RegionKeys, ShiftStretchesWithEveryCursorKeyAndWideningKeepsTheSelection)
{
    struct Case {
        const char* keys;
        CellRect want;
        int width;
    };
    const Case cases[] = {
        {"Right*3 Shift+End", {3, 0, 15, 0}, 16},   {"Right*9 Shift+Home", {0, 0, 9, 0}, 16},
        {"Right*2 Shift+PgUp", {2, 0, 18, 0}, 19},  // PgUp widens: the selection stays
        {"Right*20 Shift+PgDn", {4, 0, 20, 0}, 21}, {"Right*15 Down*7 Shift+Right*3", {15, 7, 18, 7}, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        restart();
        run_keys(c.keys);
        ASSERT_TRUE(editor.selection.has_value());
        EXPECT_EQ(editor.selection->rect(), c.want);
        EXPECT_EQ(level.stages[0].width, c.width);
    }
    // Each widening by Shift+Right is an undo step of its own, as Right's is.
    restart();
    run_keys("Right*15 Shift+Right Shift+Right");
    EXPECT_EQ(editor.work.history.undo_count(), 2u);
    EXPECT_TRUE(editor.selection.has_value());
}

TEST_F(RegionKeys, WhatEndsASelectionAndWhatDoesNot)
{
    struct Case {
        std::string keys;
        bool kept;
    };
    const Case cases[] = {
        {"Shift+Right*2", true},
        {"Shift+Right*2 Ctrl+C", true},
        {"Shift+Right*2 a s", true},
        {"Shift+Right*2 F12 Esc", true},
        {"Shift+Right*2 Shift+click:140,30", false},  // a Shift+click where nothing is
        {"Shift+Right*2 Right", false},
        {"Shift+Right*2 Shift+Down Up", false},
        {"Shift+Right*2 click:" + view_pixel(9, 4), false},
        {"Shift+Right*2 rclick:" + view_pixel(9, 4), false},
        {"Shift+Right*2 wheel:1", false},
        {"Shift+Right*2 F10 F8", false},
        {"Shift+Right*2 Space", false},
        {"Shift+Right*2 z", false},
        {"Shift+Right*2 Ctrl+X", false},
        {"Shift+Right*2 Ctrl+L", false},
        {"Shift+Right*2 Del", false},
        {"Shift+Right*2 \"Q\"", false},
        {"Shift+Right*2 F3 \"NONE\" Enter", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        restart();
        run_keys("d " + c.keys);
        EXPECT_EQ(editor.selection.has_value(), c.kept);
    }
    // Shift with a letter types it: no selection begins.
    restart();
    headless_push_event({HostInput::key, ordinary_key('A'), {}, SHIFT_FLAG_LEFT_SHIFT});
    run_keys("");
    EXPECT_FALSE(editor.selection.has_value());
    EXPECT_EQ(level.grid[0][0][0], 'A' + 45);
}

TEST_F(RegionKeys, CopyThenPasteAtTheSamePlaceChangesNothing)
{
    run_keys(PAINTED_ROWS);
    const Level painted = level;
    const std::size_t steps = editor.work.history.undo_count();
    run_keys("Right*2 Shift+Right*3 Shift+Down*2 Ctrl+C");
    EXPECT_EQ(editor.news, "copied 4 x 3");
    EXPECT_TRUE(shows_text(frame(), 0, 190, 13, 0, "copied 4 x 3"));
    run_keys("Left*3 Ctrl+V");  // bottom-left: column 2, row 2
    EXPECT_EQ(level, painted);
    run_keys("Shift+Ctrl+V");
    EXPECT_EQ(level, painted);
    EXPECT_EQ(editor.work.history.undo_count(), steps);
}

TEST_F(RegionKeys, CutThenPasteElsewhereMovesTheCells)
{
    run_keys(PAINTED_ROWS);
    Level want = level;
    for (int c = 3; c <= 5; ++c)
        for (int r = 1; r <= 2; ++r) {
            want.grid[0][c][r] = 0;
            want.grid[0][c + 6][r + 4] = static_cast<TileCode>(r + 1);
        }
    run_keys("Right*3 Down Shift+Right*2 Shift+Down Ctrl+X");
    EXPECT_EQ(editor.news, "copied 3 x 2");
    run_keys("Right*4 Down*4 Ctrl+V");  // bottom-left on (9, 6)
    EXPECT_EQ(level, want);
    // No selection: the cursor's cell.
    run_keys("Home Up*6 Ctrl+X Right*15 Ctrl+V");
    EXPECT_EQ(level.grid[0][0][0], 0);
    EXPECT_EQ(level.grid[0][15][0], 1);
    EXPECT_EQ(editor.news, "");
}

// Through the loop, at the grid's corners: a paste never widens the stage,
// writes cells past its width, and drops what falls outside the grid.
TEST_F(RegionKeys, PastesAtTheGridsCornersDropWhatFallsOutside)
{
    run_keys(PAINTED_ROWS);
    run_keys("Shift+Right*4 Shift+Down*2 Ctrl+C Home Up*2");  // 5 x 3: rows 0..2 of columns 0..4
    const Clipboard clipboard = editor.clipboard;
    struct Case {
        const char* keys;  // from column 0, row 0 of a 16-column stage
        GridCell at;
        int width;
    };
    const Case cases[] = {
        {"Ctrl+V", {0, 0}, 16},
        {"Right*14 Down*7 Ctrl+V", {14, 7}, 16},
        {"Right*127 Ctrl+V", {127, 0}, 128},
        {"Right*127 Down*7 Ctrl+V", {127, 7}, 128},
        {"Right*125 Down Ctrl+V", {125, 1}, 126},
        {"Down*7 Ctrl+V", {0, 7}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        reset_model();
        editor.clipboard = clipboard;
        run_keys(c.keys);
        Level want;
        want.stages[0].width = static_cast<std::uint8_t>(c.width);
        paste_cells(want, 0, c.at, clipboard, PasteHoles::Written);
        EXPECT_EQ(level, want);
        EXPECT_EQ(editor_state.cursor_column, c.at.column);
        EXPECT_EQ(editor_state.cursor_row, c.at.row);
    }
    // Row 0 of columns 14..18 of a 16-column stage: written, not widened.
    reset_model();
    editor.clipboard = clipboard;
    run_keys("Right*14 Ctrl+V");
    EXPECT_EQ(level.stages[0].width, 16);
    EXPECT_EQ(level.grid[0][18][0], clipboard.at(4, 2));
}

TEST_F(RegionKeys, HolesLeaveTheCellsUnderEmptyOnes)
{
    // A clipboard of a tile 1 with an empty cell right of it, pasted on a
    // row of tile 3.
    run_keys("d Space Shift+Right Ctrl+C Down Home d*2 l");
    const Level before = level;
    run_keys("Shift+Ctrl+V");
    EXPECT_EQ(level.grid[0][0][1], 1);
    EXPECT_EQ(level.grid[0][1][1], 3);
    run_keys("Ctrl+Z Ctrl+V");
    EXPECT_EQ(level.grid[0][0][1], 1);
    EXPECT_EQ(level.grid[0][1][1], 0);
    // Ctrl+click and Ctrl+Shift+click paste the same at the clicked cell.
    const Level full = level;
    run_keys("Ctrl+Z");
    EXPECT_EQ(level, before);
    run_keys("Ctrl+click:" + view_pixel(0, 1));
    EXPECT_EQ(level, full);
    run_keys("Ctrl+Z Ctrl+Shift+click:" + view_pixel(0, 1));
    EXPECT_EQ(level.grid[0][1][1], 3);
    EXPECT_EQ(editor_state.cursor_column, 0);
    EXPECT_EQ(editor_state.cursor_row, 1);
}

TEST_F(RegionKeys, ANewSessionHasNothingToPaste)
{
    run_keys("Right Ctrl+V");
    EXPECT_EQ(level, Level{});
    EXPECT_TRUE(shows_text(frame(), 0, 190, 13, 0, "nothing copied yet"));
    run_keys("Ctrl+click:" + view_pixel(4, 4));
    EXPECT_EQ(editor.news, "nothing copied yet");
    EXPECT_EQ(editor_state.cursor_column, 4);
    run_keys("Right");
    EXPECT_EQ(editor.news, "");
}

TEST_F(RegionKeys, PickerStampsGoIntoTheClipboardLaidOutAsInThePicker)
{
    run_keys("Shift+drag:" + picker_pixel(2, 1) + "," + picker_pixel(4, 3) + " Down*7 Ctrl+V");
    EXPECT_EQ(editor.news, "");
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(level.grid[0][c][5 + r], 10 * (1 + r) + 2 + c) << c << ", " << r;
    // The picker cursor stays; the stamp survives a load and a stage change.
    EXPECT_EQ(editor_state.picker_x, 0);
    run_keys("Shift+drag:" + picker_pixel(9, 10) + ",300,90");
    EXPECT_EQ(editor.news, "copied 1 x 1");
    run_keys("F10 F8 F3 \"NONE\" Enter Ctrl+V");
    EXPECT_EQ(level.grid[1][0][7], 109);
}

TEST_F(RegionKeys, BucketFillIsBoundedByTheWidthTheRowsAndOtherCodes)
{
    // The largest stage, empty: every cell of it, nothing beyond.
    run_keys("Right*127 d");
    const std::size_t steps = editor.work.history.undo_count();
    run_keys("Ctrl+B");
    for (int c = 0; c < GRID_COLUMNS; ++c)
        for (int r = 0; r < GRID_ROWS; ++r)
            ASSERT_EQ(level.grid[0][c][r], 1) << c << ", " << r;
    EXPECT_EQ(level.grid[1], Level{}.grid[1]);
    EXPECT_EQ(editor.work.history.undo_count(), steps + 1);

    // A row of tile 3 walls rows 0..2 off from rows 4..7, within width 16.
    restart();
    run_keys("d*3 Down*3 l Up a Ctrl+B");
    for (int c = 0; c < GRID_COLUMNS; ++c)
        for (int r = 0; r < GRID_ROWS; ++r) {
            const int want = r == 3 && c < 16 ? 3 : r < 3 && c < 16 ? 2 : 0;
            ASSERT_EQ(level.grid[0][c][r], want) << c << ", " << r;
        }
    // The selected tile already there, or the cursor past the width: nothing.
    const Level filled = level;
    run_keys("Ctrl+B");
    EXPECT_EQ(level, filled);
    // As a loaded level of 16 columns leaves a cursor at column 20.
    editor_state.cursor_column = 20;
    editor_state.scroll_column = 5;
    run_keys("d Ctrl+B");
    EXPECT_EQ(level, filled);
}

// Every change is one step: undo gives the level before it back, redo the
// level after it; the title marks the change.
TEST_F(RegionKeys, EachChangeIsOneUndoStep)
{
    struct Case {
        const char* setup;
        std::string change;
    };
    const Case cases[] = {
        {"Shift+Right*3 Shift+Down", "Ctrl+X"},
        {"Shift+Right*3 Shift+Down Ctrl+C Right*6 Down*4", "Ctrl+V"},
        {"Shift+Right*3 Shift+Down Ctrl+C Right*6 Down*4", "Shift+Ctrl+V"},
        {"Shift+Right*3 Shift+Down Ctrl+C", "Ctrl+click:" + view_pixel(9, 6)},
        {"Shift+Right*3 Shift+Down Ctrl+C", "Ctrl+Shift+click:" + view_pixel(9, 6)},
        {"Down*2 Shift+Right*3 Shift+Down a", "Ctrl+L"},
        {"Down*2 a", "Ctrl+B"},
        {"Shift+Right*3 Shift+Down", "Del"},
        {"F10 F10 F8", "Ctrl+D"},
        {"F10 F10 F8", "Ctrl+PgUp"},
        {"F10 F10 F8", "Ctrl+PgDn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        restart();
        run_keys(std::string(PAINTED_ROWS) + " s*2 d*5 F10 F8 Space F7");  // two stages that differ
        show_work(editor, note_saved(editor.work, level, "T"));  // as if just saved: the change makes it unsaved
        ASSERT_EQ(headless_title(), "T - Skyvane level editor");
        run_keys(c.setup);
        const Level before_level = level;
        const std::size_t steps = editor.work.history.undo_count();
        run_keys(c.change);
        const Level after_level = level;
        const EditorState after_state = editor_state;
        ASSERT_NE(after_level, before_level);
        EXPECT_EQ(editor.work.history.undo_count(), steps + 1);
        EXPECT_EQ(headless_title(), "*T - Skyvane level editor");
        run_keys("Ctrl+Z");
        EXPECT_EQ(level, before_level);
        run_keys("Ctrl+Y");
        EXPECT_EQ(level, after_level);
        EXPECT_EQ(editor_state.current_stage, after_state.current_stage);
    }
}

TEST_F(RegionKeys, DuplicateAndMoveShowTheirStageAndSayWhyAtTheLimits)
{
    run_keys("d Right*4 Down*2 Space +*4 z t F10 F8 s Space F7 Right*4");
    const Level two = level;
    run_keys("Ctrl+D");
    EXPECT_EQ(level.stage_count, 3);
    EXPECT_EQ(level.stages[1], two.stages[0]);
    EXPECT_EQ(level.grid[1], two.grid[0]);
    EXPECT_EQ(level.grid[2], two.grid[1]);
    EXPECT_EQ(editor_state.current_stage, 1);  // the copy is shown, the cursor where it was
    EXPECT_EQ(editor_state.cursor_column, 4);
    EXPECT_EQ(editor_state.cursor_row, 2);

    run_keys("Ctrl+PgDn");
    EXPECT_EQ(editor_state.current_stage, 2);
    EXPECT_EQ(level.grid[1], two.grid[1]);
    run_keys("Ctrl+PgDn");
    EXPECT_EQ(editor.news, "the last stage cannot move later");
    EXPECT_TRUE(shows_text(frame(), 0, 190, 13, 0, "the last stage cannot move later"));
    run_keys("F7 F7 Ctrl+PgUp");
    EXPECT_EQ(editor.news, "the first stage cannot move earlier");
    EXPECT_EQ(editor_state.current_stage, 0);

    run_keys("Ctrl+D*17");
    EXPECT_EQ(level.stage_count, 20);
    EXPECT_EQ(editor_state.current_stage, 17);
    const Level full = level;
    run_keys("Ctrl+D");
    EXPECT_EQ(level, full);
    EXPECT_EQ(editor.news, "20 stages: no room for a copy");
    EXPECT_TRUE(shows_text(frame(), 0, 190, 13, 0, "20 stages: no room for a copy"));

    // A stage F9 dropped while shown stays where it is.
    restart();
    run_keys("F10 F8 F9 Ctrl+D Ctrl+PgUp");
    EXPECT_EQ(level.stage_count, 1);
    EXPECT_EQ(editor_state.current_stage, 1);
}

// A stage of 128 columns from one piece of 16, the stages put in another
// order, and every step taken back one at a time.
TEST_F(RegionKeys, AWholeStageFromOnePieceThenReorderedAndUndone)
{
    run_keys("d*3 l Down*7 d l Up*3 d*2 Right*4 Space Home Up*4");  // the piece: columns 0..15
    const Level fresh_piece = level;
    const std::size_t start_steps = editor.work.history.undo_count();
    run_keys("Right*127 Home Shift+Right*15 Shift+Down*7 Ctrl+C Right Ctrl+V");
    for (int i = 0; i < 6; ++i)
        run_keys("PgUp Ctrl+V");
    EXPECT_EQ(level.stages[0].width, 128);
    for (int c = 0; c < GRID_COLUMNS; ++c)
        ASSERT_EQ(level.grid[0][c], fresh_piece.grid[0][c % 16]) << "column " << c;
    const Level built = level;
    run_keys("Ctrl+D F10 F8 F8 d Space Ctrl+PgUp Ctrl+PgUp");  // a copy, then a third stage moved first
    EXPECT_EQ(level.stage_count, 3);
    EXPECT_EQ(editor_state.current_stage, 0);
    EXPECT_EQ(level.grid[1], built.grid[0]);
    EXPECT_EQ(level.grid[2], built.grid[0]);
    std::size_t steps = editor.work.history.undo_count() - start_steps;
    // The widening by Right (112 steps), seven pastes, the copy, the added
    // stage, the tile, two moves.
    EXPECT_EQ(steps, 112u + 7 + 1 + 1 + 1 + 2);
    for (; steps > 0; --steps)
        run_keys("Ctrl+Z");
    EXPECT_EQ(level, fresh_piece);
}

// The selection's outline in the view, on the border pixels of its cells,
// cut off where the view ends; the stage cursor lies over it.
TEST_F(RegionKeys, TheSelectionIsOutlinedInTheView)
{
    constexpr std::uint8_t OUTLINE = 12;
    run_keys("Right*2 Down Shift+Right*3 Shift+Down*2");  // columns 2..5, rows 1..3
    const HeadlessFrame& shown = frame();
    for (int x = 16; x <= 47; ++x) {
        EXPECT_EQ(shown.pixels[8 * 320 + x], OUTLINE) << x;
        if (x < 40) {  // the cursor's cell lies over the corner
            EXPECT_EQ(shown.pixels[31 * 320 + x], OUTLINE) << x;
        }
    }
    for (int y = 8; y <= 31; ++y) {
        EXPECT_EQ(shown.pixels[y * 320 + 16], OUTLINE) << y;
        if (y < 24) {
            EXPECT_EQ(shown.pixels[y * 320 + 47], OUTLINE) << y;
        }
    }
    EXPECT_TRUE(shows_cursor(shown, 40, 24, 0, 13));
    EXPECT_TRUE(shows_tile(shown, 24, 16, 0));  // inside: the tiles

    // Wider than the view: columns 0..20 with the view on 5..20. Only the top,
    // the bottom and the right side are drawn; nothing else differs from the
    // frame without a selection.
    run_keys("Home Shift+Right*20");
    const std::vector<std::uint8_t> selected(frame().pixels.begin(), frame().pixels.end());
    restart();
    run_keys("Down*3 Right*20");
    const std::vector<std::uint8_t> plain(frame().pixels.begin(), frame().pixels.end());
    const auto on_outline = [](int x, int y) {
        return x <= 127 && ((y == 24 || y == 31) || (x == 127 && y >= 24 && y <= 31));
    };
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool cursor = x >= 120 && x <= 127 && y >= 24 && y <= 31;
            if (on_outline(x, y) && !cursor)
                ASSERT_EQ(selected[y * 320 + x], OUTLINE) << x << ", " << y;
            else
                ASSERT_EQ(selected[y * 320 + x], plain[y * 320 + x]) << x << ", " << y;
        }

    // Once it ends, the frame is the one the keys always gave.
    restart();
    run_keys("Right*2 Down Shift+Right*3 Shift+Down*2 Home Shift+Right*20 Right");
    const std::vector<std::uint8_t> ended(frame().pixels.begin(), frame().pixels.end());
    restart();
    run_keys("Down*3 Right*21");
    EXPECT_EQ(std::vector<std::uint8_t>(frame().pixels.begin(), frame().pixels.end()), ended);
}

}  // namespace
