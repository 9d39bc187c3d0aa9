// Where a pointer lands: view cells, picker cells, the scroll bar's columns,
// and the line of cells between two pointer positions.
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

#include "editor/mouse_geometry.h"

namespace {

// Renders an optional cell as "(column, row)" or "none", so EXPECT_EQ compares strings and a
// failure prints a readable cell rather than the optional itself.
std::string show(const std::optional<CellPosition>& cell)
{
    std::ostringstream out;
    if (cell)
        out << "(" << cell->column << ", " << cell->row << ")";
    else
        out << "none";
    return out.str();
}

// One pixel lookup: the pointer's x and y, the view's scroll in columns, and the cell expected
// there, nullopt where no cell is expected.
struct CellCase {
    int x, y, scroll;
    std::optional<CellPosition> cell;
};

TEST(MouseGeometry, ViewCellsAtTheirPixels)
{
    // The cases expect 8-pixel cells in a 128 by 64 pixel view, with the scroll added to the
    // column: pixel (40, 20) at scroll 5 is column 40 / 8 + 5 = 10 and row 20 / 8 = 2, while x 128
    // or y 64 is already outside.
    const CellCase cases[] = {
        {0, 0, 0, CellPosition{0, 0}},
        {7, 7, 0, CellPosition{0, 0}},
        {8, 8, 0, CellPosition{1, 1}},
        {127, 63, 0, CellPosition{15, 7}},  // the marker's column is cell 15
        {127, 0, 112, CellPosition{127, 0}},
        {40, 20, 5, CellPosition{10, 2}},
        {128, 0, 0, std::nullopt},
        {0, 64, 0, std::nullopt},  // right of, under the view
        {-1, 0, 0, std::nullopt},
        {0, -1, 0, std::nullopt},
        {150, 0, 0, std::nullopt},
        {10, 68, 0, std::nullopt},  // picker, scroll bar
    };
    // The streamed message names the pixel and scroll, because every case in the loop fails at the
    // same source line.
    for (const CellCase& c : cases)
        EXPECT_EQ(show(view_cell_at({c.x, c.y}, c.scroll)), show(c.cell))
            << "pixel (" << c.x << ", " << c.y << ") at scroll " << c.scroll;
}

TEST(MouseGeometry, LatticeCellsGoOnOutsideTheView)
{
    // Unlike view_cell_at, these cases expect floor division with no bounds, so negative pixels
    // round down: -1 and -8 both give -1 and -9 gives -2, while (200, 100) at scroll 3 gives (25 +
    // 3, 12).
    const CellCase cases[] = {
        {-1, -1, 0, CellPosition{-1, -1}}, {-8, -8, 0, CellPosition{-1, -1}},   {-9, -9, 0, CellPosition{-2, -2}},
        {128, 64, 0, CellPosition{16, 8}}, {200, 100, 3, CellPosition{28, 12}}, {0, 0, 40, CellPosition{40, 0}},
    };
    for (const CellCase& c : cases)
        EXPECT_EQ(show(view_lattice_cell({c.x, c.y}, c.scroll)), show(c.cell))
            << "pixel (" << c.x << ", " << c.y << ") at scroll " << c.scroll;
    // view_shows is expected to accept columns from scroll to scroll + 15 and rows 0 to 7: at
    // scroll 112, column 111 is out; at scroll 0, column 16 and row 8 are out.
    EXPECT_TRUE(view_shows({112, 7}, 112));
    EXPECT_TRUE(view_shows({127, 0}, 112));
    EXPECT_FALSE(view_shows({111, 0}, 112));
    EXPECT_FALSE(view_shows({16, 0}, 0));
    EXPECT_FALSE(view_shows({0, 8}, 0));
    EXPECT_FALSE(view_shows({0, -1}, 0));
}

TEST(MouseGeometry, PickerCellsAtTheirPixels)
{
    // The picker is expected to start at x 150 with 8-pixel cells, ten columns up to x 229 and
    // eleven rows up to y 87; (222, 80) gives (72 / 8, 80 / 8) = (9, 10).
    const CellCase cases[] = {
        {150, 0, 0, CellPosition{0, 0}},   {157, 7, 0, CellPosition{0, 0}},   {158, 8, 0, CellPosition{1, 1}},
        {229, 87, 0, CellPosition{9, 10}}, {222, 80, 0, CellPosition{9, 10}}, {149, 0, 0, std::nullopt},
        {230, 0, 0, std::nullopt},         {150, 88, 0, std::nullopt},        {150, -1, 0, std::nullopt},
        {229, 100, 0, std::nullopt},
    };
    for (const CellCase& c : cases)
        EXPECT_EQ(show(picker_cell_at({c.x, c.y})), show(c.cell)) << "pixel (" << c.x << ", " << c.y << ")";
}

TEST(MouseGeometry, ScrollBarIsTheBandUnderTheView)
{
    // The bar is expected on rows 65 to 71 across x 0 to 127; row 64, the first row under the
    // view, is not on it.
    EXPECT_TRUE(on_scroll_bar({0, 65}));
    EXPECT_TRUE(on_scroll_bar({127, 71}));
    EXPECT_FALSE(on_scroll_bar({0, 64}));
    EXPECT_FALSE(on_scroll_bar({0, 72}));
    EXPECT_FALSE(on_scroll_bar({128, 68}));
    EXPECT_FALSE(on_scroll_bar({-1, 68}));
}

TEST(MouseGeometry, ScrollBarColumnsOfSomeClicks)
{
    struct Case {
        int x, width, column;
    };
    // A click off either end clamps to the first or last column, as -5 gives 0 and 300 gives 39 at
    // width 40; at width 17, x 126 gives 16, whose thumb starts at 16 * 128 / 17 = 120.
    const Case cases[] = {
        {0, 16, 0},      {7, 16, 0},      {8, 16, 1},    {127, 16, 15}, {120, 16, 15}, {64, 64, 32}, {0, 128, 0},
        {127, 128, 127}, {120, 128, 120}, {126, 17, 16}, {-5, 40, 0},   {300, 40, 39},  // off the ends: the ends
    };
    for (const Case& c : cases)
        EXPECT_EQ(scroll_bar_column(c.x, c.width), c.column) << "x " << c.x << " width " << c.width;
}

// Where the thumb of a column is drawn: x from t to t + 7, the last place 120.
int thumb_left(int column, int width)
{
    // Integer division spreads the columns over x 0 to 127; a thumb is 8 pixels wide, so a left
    // edge past 120 is pulled back to 120 to end at 127.
    const int t = column * 128 / width;
    return t < 121 ? t : 120;
}

TEST(MouseGeometry, TheThumbOfTheClickedColumnCoversThePointer)
{
    // For every width from 16 to 128 and every x on the bar, the chosen column must be in range,
    // its thumb must cover x, no later column may start at or before x, and columns must never
    // fall as x grows.
    for (int width = 16; width <= 128; ++width)
        for (int x = 0; x < 128; ++x) {
            const int column = scroll_bar_column(x, width);
            ASSERT_GE(column, 0);
            ASSERT_LT(column, width);
            const int left = thumb_left(column, width);
            EXPECT_TRUE(x >= left && x <= left + 7) << "x " << x << " width " << width << " column " << column;
            // No later column's thumb starts at or before x.
            if (column + 1 < width) {
                EXPECT_GT((column + 1) * 128 / width, x) << "x " << x << " width " << width;
            }
            if (x > 0) {
                EXPECT_GE(column, scroll_bar_column(x - 1, width));
            }
        }
}

// Joins cells as "(c,r)" with no spaces, so a whole line compares as one string.
std::string show(const std::vector<CellPosition>& cells)
{
    std::ostringstream out;
    for (const CellPosition& c : cells)
        out << "(" << c.column << "," << c.row << ")";
    return out.str();
}

TEST(MouseGeometry, LinesOfCells)
{
    struct Case {
        CellPosition from, to;
        const char* cells;
    };
    // A line steps one cell at a time along its longer axis; from (0,0) to (4,2), column 1 sits at
    // row 0.5, which rounds up to 1, and column 3 at row 1.5 goes to 2.
    const Case cases[] = {
        {{3, 4}, {3, 4}, "(3,4)"},
        {{0, 0}, {3, 0}, "(0,0)(1,0)(2,0)(3,0)"},
        {{3, 0}, {0, 0}, "(3,0)(2,0)(1,0)(0,0)"},
        {{2, 7}, {2, 4}, "(2,7)(2,6)(2,5)(2,4)"},
        {{0, 0}, {3, 3}, "(0,0)(1,1)(2,2)(3,3)"},
        {{0, 0}, {4, 2}, "(0,0)(1,1)(2,1)(3,2)(4,2)"},  // halves round up
        {{0, 7}, {2, 0}, "(0,7)(0,6)(1,5)(1,4)(1,3)(1,2)(2,1)(2,0)"},
        {{-2, 1}, {1, 1}, "(-2,1)(-1,1)(0,1)(1,1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(cells_between(c.from, c.to)), c.cells);
}

// Every line is a chain of neighbouring cells from one end to the other,
// one cell per step along its longer axis, never more than half a cell off
// the straight line.
TEST(MouseGeometry, LinesAreGaplessAndStraight)
{
    // The odd strides, negative starts and both directions give lines of many slopes, steep and
    // shallow.
    for (int x1 = -3; x1 <= 19; x1 += 2)
        for (int y1 = -2; y1 <= 9; y1 += 3)
            for (int x2 = -1; x2 <= 17; x2 += 3)
                for (int y2 = -1; y2 <= 8; ++y2) {
                    const CellPosition from{x1, y1}, to{x2, y2};
                    const std::vector<CellPosition> cells = cells_between(from, to);
                    SCOPED_TRACE(show(cells));
                    const int dx = x2 - x1, dy = y2 - y1;
                    const int longer = std::max(std::abs(dx), std::abs(dy));
                    // ASSERT rather than EXPECT, so a wrong-length result stops this case before
                    // front() or back() could read an empty vector.
                    ASSERT_EQ(cells.size(), static_cast<std::size_t>(longer) + 1);
                    EXPECT_EQ(cells.front(), from);
                    EXPECT_EQ(cells.back(), to);
                    for (std::size_t i = 1; i < cells.size(); ++i) {
                        EXPECT_LE(std::abs(cells[i].column - cells[i - 1].column), 1);
                        EXPECT_LE(std::abs(cells[i].row - cells[i - 1].row), 1);
                    }
                    for (const CellPosition& cell : cells) {
                        // The distance across the line times the longer axis's length.
                        const int across = std::abs((cell.column - x1) * dy - (cell.row - y1) * dx);
                        // For (1,1) on the line from (0,0) to (4,2): across = |1 * 2 - 1 * 4| = 2,
                        // and 2 * 2 <= 4 holds, exactly half a cell off.
                        EXPECT_LE(2 * across, longer);
                    }
                }
}

}  // namespace
