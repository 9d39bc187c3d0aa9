// regions.h -- operations on rectangles of cells and on whole stages: a
// selection's rectangle, the clipboard, copy, cut, paste with and without
// holes, fill, bucket fill, and duplicating and moving a stage.
//
// Pure operations on a Level: no cursors, no screen, no undo. The commands
// (region_commands.h) call them with the current stage and the cursor; the
// tests call them directly. Every write goes through the grid's bounds:
// cells that would fall above row 0, below row 7 or past column 127 are
// dropped, as a brush's are. Cells past the stage's width but inside the grid
// are written like any other (not shown, not saved). Nothing here widens a
// stage or runs a pairing rule: codes are copied and written as they are.
#pragma once

#include <cstdint>
#include <string>

#include "level/level.h"

// A cell of a stage: its column and row.
struct GridCell {
    int column = 0;
    int row = 0;
    bool operator==(const GridCell&) const = default;
};

// A rectangle of cells, corners included: left <= right, top <= bottom.
struct CellRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int columns() const { return right - left + 1; }
    int rows() const { return bottom - top + 1; }
    bool contains(GridCell cell) const
    {
        return cell.column >= left && cell.column <= right && cell.row >= top && cell.row <= bottom;
    }
    bool operator==(const CellRect&) const = default;
};

// The rectangle two cells span, in whichever order they come.
CellRect rect_between(GridCell a, GridCell b);

// A rectangle held to the grid (columns 0..127, rows 0..7); false when
// nothing of it lies inside.
bool clip_to_grid(CellRect& rect);

// A rectangle of codes, at most one stage: cell (c, r), r = 0 the top row,
// at cells[c][r]. Empty until something is copied into it.
struct Clipboard {
    int columns = 0;
    int rows = 0;
    StageSlot cells{};

    bool empty() const { return columns == 0; }
    TileCode at(int column, int row) const { return cells[column][row]; }
    bool operator==(const Clipboard&) const = default;
};

// A selection: the cells of one stage between the cell where it began and
// the cell its far corner stands on (the stage cursor, as the selection
// grows with it).
struct Selection {
    int stage = 0;
    GridCell anchor;
    GridCell corner;

    CellRect rect() const { return rect_between(anchor, corner); }
    bool operator==(const Selection&) const = default;
};

// The cells of rect (held to the grid) of a stage slot, as a clipboard.
Clipboard copy_cells(const Level& level, int slot, CellRect rect);

// A stamp taken from the picker: picker cells rect (columns 0..9, rows
// 0..10, held to the picker), each the code of its tile (10 row + column),
// laid out as in the picker.
Clipboard copy_picker_tiles(CellRect rect);

// Every cell of rect (held to the grid) becomes code.
void fill_cells(Level& level, int slot, CellRect rect, TileCode code);

// How a paste treats the clipboard's empty cells (code 0).
enum class PasteHoles : std::uint8_t {
    Written,  // written like every other cell
    Kept,     // holes: the cell below keeps its code, as a brush's holes do
};

// The clipboard with its bottom-left cell on `at`: clipboard cell (c, r)
// goes to column at.column + c, row at.row - (rows - 1) + r.
void paste_cells(Level& level, int slot, GridCell at, const Clipboard& clipboard, PasteHoles holes);

// The 4-connected area of cells equal to the one at `from`, within the
// stage's columns 0..width-1 and its rows, becomes code. Nothing when `from`
// lies past the width or already holds code. The number of cells changed.
int bucket_fill(Level& level, int slot, GridCell from, TileCode code);

// Why a stage command was refused, or empty when it was done.
using Refusal = std::string;

// A copy of stage s (all its cells, width, time and task) goes right after
// it; the stages after it move one place later, their slots whole. Refused
// at MAX_STAGES stages, and for a stage at or past the count (dropped by F9).
Refusal duplicate_stage(Level& level, int stage);

// Stage s changes places with the stage before it (earlier) or after it
// (later), its slot whole. Refused at the first / the last stage, and for a
// stage at or past the count.
enum class StageMove : std::uint8_t { Earlier, Later };
Refusal move_stage(Level& level, int stage, StageMove move);

// The words for what a refusal or a copy came to, as the news line says them.
constexpr const char* NO_ROOM_FOR_COPY = " stages: no room for a copy";  // after the count
constexpr const char* FIRST_STAGE_STAYS = "the first stage cannot move earlier";
constexpr const char* LAST_STAGE_STAYS = "the last stage cannot move later";
constexpr const char* STAGE_NOT_IN_USE = "this stage is past the last one: F10 adds it back";
constexpr const char* NOTHING_COPIED = "nothing copied yet";

// "copied 5 x 3": columns, then rows.
std::string copied_news(const Clipboard& clipboard);
