// mouse_geometry.h -- where a pointer on the 320 x 200 picture lands: the
// stage view's cells, the picker's cells, the scroll bar's columns, and the
// cells a drag passes between two pointer positions.
//
// Pure arithmetic over VGA pixel coordinates (x right, y down, (0, 0) the
// top-left pixel); nothing here reads or changes the editor's state.
#pragma once

#include <optional>
#include <vector>

#include "editor/screen_layout.h"

struct PointerPosition {
    int x;
    int y;
};

// A cell of a grid of 8 x 8-pixel cells: a column and a row.
struct CellPosition {
    int column;
    int row;
    bool operator==(const CellPosition&) const = default;
};

// The areas are those of screen_layout.h: the stage view (view column i
// shows grid column scroll_column + i), the picker (cell (c, r) holds tile
// 10 r + c) and the scroll bar, all of TILE_SIZE cells.

// The cell of the view's lattice under the pointer, extended without bound
// in every direction (x -1 is column -1): the ends of a drag that left the
// view still give the line's direction. Grid columns, not view columns.
CellPosition view_lattice_cell(PointerPosition p, int scroll_column);

// The view's cell under the pointer (grid column and row), or none outside
// the view.
std::optional<CellPosition> view_cell_at(PointerPosition p, int scroll_column);

// Whether a grid cell is one the view shows at this scroll column.
bool view_shows(CellPosition cell, int scroll_column);

// The picker cell under the pointer (picker column 0..9, row 0..10), or none.
std::optional<CellPosition> picker_cell_at(PointerPosition p);

// The cell of the view, and of the picker, nearest the pointer: inside, the
// cell under it; outside, the one on the edge it left by (a drag that goes on
// past the edge). View cells lie within the grid too.
CellPosition nearest_view_cell(PointerPosition p, int scroll_column);
CellPosition nearest_picker_cell(PointerPosition p);

// Whether the pointer is on the scroll bar.
bool on_scroll_bar(PointerPosition p);

// The stage column a click at x on the bar stands for, on a stage of this
// width: the last column whose thumb starts at or left of x. The thumb drawn
// for that column covers x, and the column lies within 0..width-1.
int scroll_bar_column(int x, int width);

// The cells of the straight line from one cell to another, both ends
// included, each next to the one before (by side or corner), in the order
// the pointer moved. One cell when both are the same.
std::vector<CellPosition> cells_between(CellPosition from, CellPosition to);
