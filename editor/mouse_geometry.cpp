// mouse_geometry.cpp -- pixels to cells, bar columns and lines of cells.
#include "editor/mouse_geometry.h"

#include <algorithm>
#include <cstdlib>

#include "editor/editing.h"

namespace {

// Division that rounds towards minus infinity, so that pixel -1 is in cell -1.
int floor_div(int value, int divisor)
{
    const int quotient = value / divisor;
    return value % divisor != 0 && value < 0 ? quotient - 1 : quotient;
}

bool inside(int value, int low, int high) { return value >= low && value <= high; }

bool inside(PointerPosition p, const ScreenRect& area)
{
    return inside(p.x, area.x1, area.x2) && inside(p.y, area.y1, area.y2);
}

}  // namespace

CellPosition view_lattice_cell(PointerPosition p, int scroll_column)
{
    return {scroll_column + floor_div(p.x - STAGE_VIEW.x1, TILE_SIZE), floor_div(p.y - STAGE_VIEW.y1, TILE_SIZE)};
}

bool view_shows(CellPosition cell, int scroll_column)
{
    return inside(cell.column - scroll_column, 0, VIEW_COLUMNS - 1) && inside(cell.row, 0, GRID_ROWS - 1);
}

std::optional<CellPosition> view_cell_at(PointerPosition p, int scroll_column)
{
    if (!inside(p, STAGE_VIEW))
        return std::nullopt;
    return view_lattice_cell(p, scroll_column);
}

std::optional<CellPosition> picker_cell_at(PointerPosition p)
{
    if (!inside(p, PICKER))
        return std::nullopt;
    return CellPosition{(p.x - PICKER.x1) / TILE_SIZE, (p.y - PICKER.y1) / TILE_SIZE};
}

CellPosition nearest_view_cell(PointerPosition p, int scroll_column)
{
    const CellPosition cell = view_lattice_cell(p, scroll_column);
    const int last_column = std::min(scroll_column + VIEW_COLUMNS - 1, GRID_COLUMNS - 1);
    return {std::clamp(cell.column, std::min(scroll_column, last_column), last_column),
            std::clamp(cell.row, 0, GRID_ROWS - 1)};
}

CellPosition nearest_picker_cell(PointerPosition p)
{
    return {std::clamp(floor_div(p.x - PICKER.x1, TILE_SIZE), 0, PICKER_COLUMNS - 1),
            std::clamp(floor_div(p.y - PICKER.y1, TILE_SIZE), 0, PICKER_ROWS - 1)};
}

bool on_scroll_bar(PointerPosition p) { return inside(p, SCROLL_BAR); }

int scroll_bar_column(int x, int width)
{
    if (width < 1)
        return 0;
    // The thumb of column c starts at c * 128 / width (rounded down), which is
    // at most x while c * 128 < (x + 1) * width.
    const int bar = SCROLL_BAR.width();
    const int along = std::clamp(x - SCROLL_BAR.x1, 0, bar - 1);
    const int column = ((along + 1) * width - 1) / bar;
    return std::clamp(column, 0, width - 1);
}

std::vector<CellPosition> cells_between(CellPosition from, CellPosition to)
{
    // Bresenham's line over cells: one step along the longer axis per cell,
    // a step along the other whenever the error passes half a cell.
    const int dx = std::abs(to.column - from.column);
    const int dy = -std::abs(to.row - from.row);
    const int step_x = from.column < to.column ? 1 : -1;
    const int step_y = from.row < to.row ? 1 : -1;
    std::vector<CellPosition> cells;
    cells.reserve(static_cast<std::size_t>(std::max(dx, -dy)) + 1);
    CellPosition at = from;
    int error = dx + dy;
    for (;;) {
        cells.push_back(at);
        if (at == to)
            break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            at.column += step_x;
        }
        if (twice <= dx) {
            error += dx;
            at.row += step_y;
        }
    }
    return cells;
}
