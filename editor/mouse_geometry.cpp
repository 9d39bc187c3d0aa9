// mouse_geometry.cpp -- pixels to cells, bar columns and lines of cells.
#include "editor/mouse_geometry.h"

#include <algorithm>
#include <cstdlib>

#include "editor/level.h"

namespace {

// Division that rounds towards minus infinity, so that pixel -1 is in cell -1.
int floor_div(int value, int divisor)
{
    const int quotient = value / divisor;
    return value % divisor != 0 && value < 0 ? quotient - 1 : quotient;
}

bool inside(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

CellPosition view_lattice_cell(PointerPosition p, int scroll_column)
{
    return {scroll_column + floor_div(p.x, MOUSE_CELL_PIXELS), floor_div(p.y, MOUSE_CELL_PIXELS)};
}

bool view_shows(CellPosition cell, int scroll_column)
{
    return inside(cell.column - scroll_column, 0, VIEW_COLUMNS - 1) && inside(cell.row, 0, GRID_ROWS - 1);
}

std::optional<CellPosition> view_cell_at(PointerPosition p, int scroll_column)
{
    if (!inside(p.x, 0, VIEW_PIXEL_WIDTH - 1) || !inside(p.y, 0, VIEW_PIXEL_HEIGHT - 1))
        return std::nullopt;
    return view_lattice_cell(p, scroll_column);
}

std::optional<CellPosition> picker_cell_at(PointerPosition p)
{
    const int dx = p.x - PICKER_LEFT;
    if (!inside(dx, 0, PICKER_CELL_COLUMNS * MOUSE_CELL_PIXELS - 1) ||
        !inside(p.y, 0, PICKER_CELL_ROWS * MOUSE_CELL_PIXELS - 1))
        return std::nullopt;
    return CellPosition{dx / MOUSE_CELL_PIXELS, p.y / MOUSE_CELL_PIXELS};
}

bool on_scroll_bar(PointerPosition p)
{
    return inside(p.x, 0, SCROLL_BAR_PIXELS - 1) && inside(p.y, SCROLL_BAR_TOP, SCROLL_BAR_BOTTOM);
}

int scroll_bar_column(int x, int width)
{
    if (width < 1)
        return 0;
    // The thumb of column c starts at c * 128 / width (rounded down), which is
    // at most x while c * 128 < (x + 1) * width.
    const int column = ((std::clamp(x, 0, SCROLL_BAR_PIXELS - 1) + 1) * width - 1) / SCROLL_BAR_PIXELS;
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
