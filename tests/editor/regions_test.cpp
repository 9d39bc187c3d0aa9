// Rectangles, the clipboard, fills and whole stages, called directly on a
// level: what each writes, what it drops at the grid's edges, and what it
// refuses.
#include <gtest/gtest.h>

#include "editor/regions.h"
#include "tests/editor/model_print.h"

namespace {

// Every cell of every slot holds a code of its own (below 140), so that a
// copy, a hole or a stray write shows.
Level patterned_level()
{
    Level level;
    for (int s = 0; s < STAGE_SLOTS; ++s)
        for (int c = 0; c < GRID_COLUMNS; ++c)
            for (int r = 0; r < GRID_ROWS; ++r)
                level.grid[s][c][r] = static_cast<TileCode>(1 + (s * 13 + c * 3 + r * 7) % 139);
    return level;
}

// A clipboard of columns x rows whose cells are 200 + 10 c + r, or 0 where
// hole says so.
Clipboard numbered_clipboard(int columns, int rows, bool (*hole)(int, int) = nullptr)
{
    Clipboard clipboard;
    clipboard.columns = columns;
    clipboard.rows = rows;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            clipboard.cells[c][r] = hole != nullptr && hole(c, r) ? 0 : static_cast<TileCode>(200 + 10 * c + r);
    return clipboard;
}

int cells_differing(const Level& a, const Level& b, int slot)
{
    int count = 0;
    for (int c = 0; c < GRID_COLUMNS; ++c)
        for (int r = 0; r < GRID_ROWS; ++r)
            count += a.grid[slot][c][r] != b.grid[slot][c][r] ? 1 : 0;
    return count;
}

TEST(Regions, RectanglesSpanTwoCellsInEitherOrderAndClipToTheGrid)
{
    const CellRect want{3, 1, 9, 6};
    EXPECT_EQ(rect_between({3, 1}, {9, 6}), want);
    EXPECT_EQ(rect_between({9, 6}, {3, 1}), want);
    EXPECT_EQ(rect_between({3, 6}, {9, 1}), want);
    EXPECT_EQ(want.columns(), 7);
    EXPECT_EQ(want.rows(), 6);

    CellRect wide{-4, -2, 140, 9};
    ASSERT_TRUE(clip_to_grid(wide));
    EXPECT_EQ(wide, (CellRect{0, 0, 127, 7}));
    CellRect outside{128, 0, 130, 3};
    EXPECT_FALSE(clip_to_grid(outside));
}

TEST(Regions, CopyTakesTheRectangleTopRowFirst)
{
    const Level level = patterned_level();
    const Clipboard clipboard = copy_cells(level, 2, {10, 3, 14, 5});
    ASSERT_EQ(clipboard.columns, 5);
    ASSERT_EQ(clipboard.rows, 3);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(clipboard.at(c, r), level.grid[2][10 + c][3 + r]) << c << ", " << r;
    EXPECT_EQ(copied_news(clipboard), "copied 5 x 3");
    // A whole stage slot is the largest clipboard.
    const Clipboard whole = copy_cells(level, 0, {0, 0, 127, 7});
    EXPECT_EQ(whole.columns, GRID_COLUMNS);
    EXPECT_EQ(whole.rows, GRID_ROWS);
    EXPECT_EQ(whole.cells, level.grid[0]);
}

TEST(Regions, PastingWhatWasCopiedAtItsOwnPlaceChangesNothing)
{
    const Level before = patterned_level();
    for (const CellRect rect : {CellRect{0, 0, 0, 0}, CellRect{5, 2, 20, 7}, CellRect{0, 0, 127, 7}}) {
        for (const PasteHoles holes : {PasteHoles::Written, PasteHoles::Kept}) {
            Level level = before;
            const Clipboard clipboard = copy_cells(level, 4, rect);
            paste_cells(level, 4, {rect.left, rect.bottom}, clipboard, holes);
            EXPECT_EQ(level, before);
        }
    }
}

// Bottom-left on the cell given; what falls above row 0, below row 7 or past
// column 127 is dropped, everything else is written.
TEST(Regions, APasteAtEachEdgeAndCornerDropsExactlyWhatFallsOutside)
{
    const Clipboard clipboard = numbered_clipboard(5, 3);
    struct Case {
        GridCell at;
        int written;  // cells inside the grid
    };
    const Case cases[] = {
        {{0, 7}, 15},   {{60, 4}, 15},                  // inside, at the left edge and in the middle
        {{0, 0}, 5},    {{0, 1}, 10},   {{60, 0}, 5},   // top edge: rows above 0 dropped
        {{123, 7}, 15}, {{124, 7}, 12}, {{127, 7}, 3},  // right edge: columns past 127 dropped
        {{127, 0}, 1},  {{126, 1}, 4},                  // top-right corner
        {{127, 2}, 3},                                  // right edge, cut at the top too
    };
    const Level before = patterned_level();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.at.column << ", " << c.at.row);
        Level level = before;
        paste_cells(level, 3, c.at, clipboard, PasteHoles::Written);
        EXPECT_EQ(cells_differing(level, before, 3), c.written);
        const int top = c.at.row - 2;
        for (int col = 0; col < GRID_COLUMNS; ++col)
            for (int row = 0; row < GRID_ROWS; ++row) {
                const int cc = col - c.at.column;
                const int cr = row - top;
                const bool covered = cc >= 0 && cc < 5 && cr >= 0 && cr < 3;
                ASSERT_EQ(level.grid[3][col][row], covered ? clipboard.at(cc, cr) : before.grid[3][col][row])
                    << "cell " << col << ", " << row;
            }
        // No other slot, no stage record.
        Level only_slot = level;
        only_slot.grid[3] = before.grid[3];
        EXPECT_EQ(only_slot, before);
    }
}

TEST(Regions, HolesKeepTheCellBelowAFullPasteWritesThem)
{
    const Clipboard clipboard = numbered_clipboard(4, 2, [](int c, int r) { return (c + r) % 2 == 0; });
    const Level before = patterned_level();
    Level full = before;
    Level holed = before;
    paste_cells(full, 0, {8, 5}, clipboard, PasteHoles::Written);
    paste_cells(holed, 0, {8, 5}, clipboard, PasteHoles::Kept);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 2; ++r) {
            const TileCode below = before.grid[0][8 + c][4 + r];
            const bool hole = (c + r) % 2 == 0;
            EXPECT_EQ(full.grid[0][8 + c][4 + r], hole ? 0 : clipboard.at(c, r));
            EXPECT_EQ(holed.grid[0][8 + c][4 + r], hole ? below : clipboard.at(c, r));
        }
    EXPECT_EQ(cells_differing(full, before, 0), 8);
    EXPECT_EQ(cells_differing(holed, before, 0), 4);
}

// Codes are written as they are: no pairing rule, no partner to the right.
TEST(Regions, PastesAndFillsWriteCodesAsTheyAre)
{
    Level level;
    Clipboard clipboard;
    clipboard.columns = 4;
    clipboard.rows = 1;
    clipboard.cells[0][0] = 69;
    clipboard.cells[1][0] = 76;
    clipboard.cells[2][0] = 0;
    clipboard.cells[3][0] = 103;
    paste_cells(level, 0, {0, 0}, clipboard, PasteHoles::Written);
    EXPECT_EQ(level.grid[0][0][0], 69);
    EXPECT_EQ(level.grid[0][1][0], 76);
    EXPECT_EQ(level.grid[0][2][0], 0);
    EXPECT_EQ(level.grid[0][3][0], 103);
    EXPECT_EQ(level.grid[0][4][0], 0);

    fill_cells(level, 1, {2, 2, 4, 3}, 77);
    for (int c = 0; c < GRID_COLUMNS; ++c)
        for (int r = 0; r < GRID_ROWS; ++r)
            EXPECT_EQ(level.grid[1][c][r], c >= 2 && c <= 4 && r >= 2 && r <= 3 ? 77 : 0) << c << ", " << r;
}

TEST(Regions, PickerStampsAreLaidOutAsInThePicker)
{
    const Clipboard stamp = copy_picker_tiles(rect_between({4, 3}, {2, 1}));
    ASSERT_EQ(stamp.columns, 3);
    ASSERT_EQ(stamp.rows, 3);
    EXPECT_EQ(stamp.at(0, 0), 12);
    EXPECT_EQ(stamp.at(2, 0), 14);
    EXPECT_EQ(stamp.at(0, 2), 32);
    EXPECT_EQ(stamp.at(2, 2), 34);
    // The whole picker is 11 rows: a stamp keeps the 8 at the bottom, since
    // its bottom row lands on the cursor.
    const Clipboard tall = copy_picker_tiles({0, 0, 9, 10});
    EXPECT_EQ(tall.columns, 10);
    EXPECT_EQ(tall.rows, 8);
    EXPECT_EQ(tall.at(0, 0), 30);
    EXPECT_EQ(tall.at(9, 7), 109);
}

// A stage painted in bands: code 5 everywhere but a wall of 9 in column 6
// (rows 0..6) and the cell (3, 7).
Level walled_stage(int width)
{
    Level level;
    level.stages[0].width = static_cast<std::uint8_t>(width);
    for (auto& column : level.grid[0])
        column.fill(5);
    for (int r = 0; r < 7; ++r)
        level.grid[0][6][r] = 9;
    level.grid[0][3][7] = 9;
    return level;
}

TEST(Regions, BucketFillStaysWithinTheWidthTheRowsAndItsOwnCode)
{
    struct Case {
        const char* what;
        int width;
        GridCell from;
        int changed;
    };
    const Case cases[] = {
        // Left of the wall, the area is columns 0..5 less (3, 7), and leaks
        // round the wall's foot through row 7 into the rest of the stage.
        {"round the wall's foot, width 16", 16, {0, 0}, 16 * 8 - 7 - 1},
        {"the largest stage", 128, {0, 0}, 128 * 8 - 7 - 1},
        {"from the wall itself", 128, {6, 3}, 7},
        {"a lone cell", 128, {3, 7}, 1},
        {"the cursor past the width", 16, {16, 0}, 0},
        {"the cursor on the last column", 16, {15, 7}, 16 * 8 - 7 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level level = walled_stage(c.width);
        const Level before = level;
        EXPECT_EQ(bucket_fill(level, 0, c.from, 40), c.changed);
        EXPECT_EQ(cells_differing(level, before, 0), c.changed);
        // Beyond the width nothing changes.
        for (int col = c.width; col < GRID_COLUMNS; ++col)
            EXPECT_EQ(level.grid[0][col], before.grid[0][col]) << "column " << col;
    }
    // A wall closed on every side: the area is what it encloses.
    Level boxed;
    boxed.stages[0].width = 128;
    fill_cells(boxed, 0, {10, 2, 14, 6}, 9);
    fill_cells(boxed, 0, {11, 3, 13, 5}, 0);
    boxed.grid[0][12][4] = 9;  // an island inside
    EXPECT_EQ(bucket_fill(boxed, 0, {11, 3}, 40), 8);
    EXPECT_EQ(boxed.grid[0][11][3], 40);
    EXPECT_EQ(boxed.grid[0][12][4], 9);
    EXPECT_EQ(boxed.grid[0][9][3], 0);  // outside the wall: untouched
    // The selected tile already there: nothing.
    Level same = walled_stage(128);
    EXPECT_EQ(bucket_fill(same, 0, {0, 0}, 5), 0);
    EXPECT_EQ(same, walled_stage(128));
}

TEST(Regions, DuplicateSlidesTheLaterStagesAndRefusesAtTheLimits)
{
    Level level = patterned_level();
    level.stage_count = 4;
    for (int s = 0; s < 4; ++s)
        level.stages[s] = Stage{static_cast<std::uint8_t>(20 + s), static_cast<std::int16_t>(s), 1};
    const Level before = level;
    ASSERT_EQ(duplicate_stage(level, 1), "");
    EXPECT_EQ(level.stage_count, 5);
    const int from[] = {0, 1, 1, 2, 3};  // which old stage each now is
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(level.stages[s], before.stages[from[s]]) << s;
        EXPECT_EQ(level.grid[s], before.grid[from[s]]) << s;  // the whole slot, past the width too
    }
    for (int s = 5; s < STAGE_SLOTS; ++s)
        EXPECT_EQ(level.grid[s], before.grid[s]) << s;

    Level full = patterned_level();
    full.stage_count = MAX_STAGES;
    const Level full_before = full;
    EXPECT_EQ(duplicate_stage(full, 19), "20 stages: no room for a copy");
    EXPECT_EQ(duplicate_stage(full, 0), "20 stages: no room for a copy");
    EXPECT_EQ(full, full_before);

    // The last of 19 stages: its copy is the 20th.
    Level nineteen = patterned_level();
    nineteen.stage_count = 19;
    ASSERT_EQ(duplicate_stage(nineteen, 18), "");
    EXPECT_EQ(nineteen.stage_count, 20);
    EXPECT_EQ(nineteen.grid[19], nineteen.grid[18]);

    // A stage F9 dropped is not there to copy.
    Level dropped = patterned_level();
    dropped.stage_count = 2;
    EXPECT_EQ(duplicate_stage(dropped, 2), STAGE_NOT_IN_USE);
    EXPECT_EQ(dropped.stage_count, 2);
}

TEST(Regions, MovingAStageSwapsItWithItsNeighbourAndRefusesAtTheEnds)
{
    Level level = patterned_level();
    level.stage_count = 3;
    level.stages[0] = {30, 1, 0};
    level.stages[1] = {40, 2, 1};
    level.stages[2] = {50, 3, 2};
    const Level before = level;

    EXPECT_EQ(move_stage(level, 0, StageMove::Earlier), FIRST_STAGE_STAYS);
    EXPECT_EQ(move_stage(level, 2, StageMove::Later), LAST_STAGE_STAYS);
    EXPECT_EQ(move_stage(level, 3, StageMove::Earlier), STAGE_NOT_IN_USE);
    EXPECT_EQ(level, before);

    ASSERT_EQ(move_stage(level, 1, StageMove::Later), "");
    EXPECT_EQ(level.stages[2], before.stages[1]);
    EXPECT_EQ(level.stages[1], before.stages[2]);
    EXPECT_EQ(level.grid[2], before.grid[1]);
    EXPECT_EQ(level.grid[1], before.grid[2]);
    ASSERT_EQ(move_stage(level, 2, StageMove::Earlier), "");
    EXPECT_EQ(level, before);
}

}  // namespace
