// regions.cpp -- rectangles of cells, the clipboard, fills and whole stages.
#include "editor/regions.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr GridCell GRID_LAST = {GRID_COLUMNS - 1, GRID_ROWS - 1};

bool in_use(const Level& level, int stage) { return stage >= 0 && stage < level.stage_count; }

}  // namespace

// Orders the corners. (5,2) and (3,7) give left 3, top 2, right 5, bottom 7.
CellRect rect_between(GridCell a, GridCell b)
{
    return {std::min(a.column, b.column), std::min(a.row, b.row), std::max(a.column, b.column), std::max(a.row, b.row)};
}

bool clip_to_grid(CellRect& rect)
{
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, GRID_LAST.column);
    rect.bottom = std::min(rect.bottom, GRID_LAST.row);
    // False when nothing is left. Example: left -3 and right -1 become 0 and -1.
    return rect.left <= rect.right && rect.top <= rect.bottom;
}

Clipboard copy_cells(const Level& level, int slot, CellRect rect)
{
    Clipboard clipboard;
    // The slot is checked against MAX_STAGES, not stage_count. An empty clipboard means nothing
    // was copied.
    if (slot < 0 || slot >= MAX_STAGES || !clip_to_grid(rect))
        return clipboard;
    clipboard.columns = rect.columns();
    clipboard.rows = rect.rows();
    for (int c = 0; c < clipboard.columns; ++c)
        std::copy_n(level.grid[slot][rect.left + c].begin() + rect.top, clipboard.rows, clipboard.cells[c].begin());
    return clipboard;
}

Clipboard copy_picker_tiles(CellRect rect)
{
    Clipboard clipboard;
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, PICKER_COLUMNS - 1);
    rect.bottom = std::min(rect.bottom, PICKER_ROWS - 1);
    if (rect.left > rect.right || rect.top > rect.bottom)
        return clipboard;
    // A stamp is as tall as a stage at most: the picker's 11 rows are more.
    rect.top = std::max(rect.top, rect.bottom - (GRID_ROWS - 1));
    clipboard.columns = rect.columns();
    clipboard.rows = rect.rows();
    for (int c = 0; c < clipboard.columns; ++c)
        for (int r = 0; r < clipboard.rows; ++r)
            clipboard.cells[c][r] = static_cast<TileCode>((rect.top + r) * PICKER_COLUMNS + rect.left + c);
    return clipboard;
}

void fill_cells(Level& level, int slot, CellRect rect, TileCode code)
{
    if (slot < 0 || slot >= MAX_STAGES || !clip_to_grid(rect))
        return;
    for (int c = rect.left; c <= rect.right; ++c)
        std::fill_n(level.grid[slot][c].begin() + rect.top, rect.rows(), code);
}

void paste_cells(Level& level, int slot, GridCell at, const Clipboard& clipboard, PasteHoles holes)
{
    if (slot < 0 || slot >= MAX_STAGES)
        return;
    // The clipboard's bottom row lands on at.row. Example: 3 rows at row 10 fill rows 8 to 10.
    const int top = at.row - (clipboard.rows - 1);
    for (int c = 0; c < clipboard.columns; ++c) {
        const int column = at.column + c;
        if (column < 0 || column >= GRID_COLUMNS)
            continue;
        StageColumn& cells = level.grid[slot][column];
        for (int r = 0; r < clipboard.rows; ++r) {
            const int row = top + r;
            const TileCode code = clipboard.cells[c][r];
            // Cells outside the grid are skipped. With Kept, empty clipboard cells leave the
            // stage's cell as it was.
            if (row < 0 || row >= GRID_ROWS || (holes == PasteHoles::Kept && code == EMPTY_TILE))
                continue;
            cells[row] = code;
        }
    }
}

int bucket_fill(Level& level, int slot, GridCell from, TileCode code)
{
    if (slot < 0 || slot >= MAX_STAGES)
        return 0;
    // The fill stays within the stage's own width, clamped to the grid.
    const int width = std::clamp<int>(level.stages[slot].width, 0, GRID_COLUMNS);
    if (from.column < 0 || from.column >= width || from.row < 0 || from.row >= GRID_ROWS)
        return 0;
    StageSlot& cells = level.grid[slot];
    const TileCode old = cells[from.column][from.row];
    // Needed as well as quick: if old equalled code, take would push the same cells again and
    // again past the array's end.
    if (old == code)
        return 0;
    // Every cell is pushed at most once: it changes as it is pushed.
    std::array<GridCell, GRID_COLUMNS * GRID_ROWS> pending;
    int waiting = 0;
    int changed = 0;
    // A cell is changed before it is pushed, so it no longer matches old and is never pushed
    // twice. That keeps the stack within the grid's cell count.
    const auto take = [&](int column, int row) {
        if (column < 0 || column >= width || row < 0 || row >= GRID_ROWS || cells[column][row] != old)
            return;
        cells[column][row] = code;
        pending[waiting++] = {column, row};
        ++changed;
    };
    take(from.column, from.row);
    while (waiting > 0) {
        const GridCell cell = pending[--waiting];
        take(cell.column - 1, cell.row);
        take(cell.column + 1, cell.row);
        take(cell.column, cell.row - 1);
        take(cell.column, cell.row + 1);
    }
    return changed;
}

Refusal duplicate_stage(Level& level, int stage)
{
    if (level.stage_count >= MAX_STAGES)
        return std::to_string(MAX_STAGES) + NO_ROOM_FOR_COPY;
    if (!in_use(level, stage))
        return STAGE_NOT_IN_USE;
    // Copies from the top down so no stage is overwritten before it moves. With 4 stages and stage
    // 1, slots 4, 3 and 2 take 3, 2 and 1, so slot 2 holds the copy.
    for (int d = level.stage_count; d > stage; --d) {
        level.grid[d] = level.grid[d - 1];
        level.stages[d] = level.stages[d - 1];
    }
    ++level.stage_count;
    return {};
}

Refusal move_stage(Level& level, int stage, StageMove move)
{
    if (!in_use(level, stage))
        return STAGE_NOT_IN_USE;
    // Swaps the stage with its neighbour in the given direction; the first stage cannot move
    // earlier, nor the last one later.
    const int other = move == StageMove::Earlier ? stage - 1 : stage + 1;
    if (other < 0)
        return FIRST_STAGE_STAYS;
    if (other >= level.stage_count)
        return LAST_STAGE_STAYS;
    std::swap(level.grid[stage], level.grid[other]);
    std::swap(level.stages[stage], level.stages[other]);
    return {};
}

std::string copied_news(const Clipboard& clipboard)
{
    // Example: 3 columns by 2 rows give "copied 3 x 2".
    return "copied " + std::to_string(clipboard.columns) + " x " + std::to_string(clipboard.rows);
}
