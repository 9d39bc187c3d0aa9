// level.h -- the level being edited, and where the editor's cursors stand.
//
// A Level and an EditorState are plain values: a fresh one is the model as
// the editor starts, and two can be copied and compared with ==. The editing
// operations below change them in place; the key commands call them, the
// screen shows them, the project file saves and loads them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "editor/tile_codes.h"

constexpr int MAX_STAGES = 20;
constexpr int STAGE_SLOTS = 21;          // one spare slot, read only by delete_stage
constexpr int GRID_COLUMNS = 128;
constexpr int GRID_ROWS = 8;
constexpr int VIEW_COLUMNS = 16;         // columns the stage view shows at once
constexpr int MAX_SCROLL_COLUMN = GRID_COLUMNS - VIEW_COLUMNS;

// Stage widths: every stage starts at 16 columns; "-" stops there, "+" stops
// at 112, and the cursor keys widen a stage up to the grid's 128.
constexpr int DEFAULT_STAGE_WIDTH = 16;
constexpr int MIN_STAGE_WIDTH = 16;
constexpr int MAX_WIDENED_WIDTH = 112;
constexpr int MAX_STAGE_WIDTH = GRID_COLUMNS;

// Time limits count in steps of 4 seconds, 0..63 (0..252 seconds), wrapping.
constexpr int TIME_STEP_SECONDS = 4;
constexpr int MAX_TIME = 63;

// Tasks cycle 0, 1, 2; a loaded file may bring 3 (two bits of a byte).
constexpr int TASK_CYCLE = 3;
constexpr int MAX_LOADED_TASK = 3;

struct Stage {
    std::uint8_t width = DEFAULT_STAGE_WIDTH;   // columns 0..width-1 belong to the stage
    std::int16_t time = 0;                      // in steps of TIME_STEP_SECONDS
    std::int16_t task = 0;
    bool operator==(const Stage&) const = default;
};

using StageColumn = std::array<TileCode, GRID_ROWS>;
using StageSlot = std::array<StageColumn, GRID_COLUMNS>;

struct Level {
    std::int16_t stage_count = 1;
    std::array<Stage, MAX_STAGES> stages{};
    // grid[slot][column][row]; cells beyond a stage's width keep their tiles.
    std::array<StageSlot, STAGE_SLOTS> grid{};
    std::optional<std::string> title;    // unset until typed or loaded
    std::optional<std::string> author;
    // Every field; the grid as one block of bytes, many times faster than
    // cell by cell (the editor compares levels after every change).
    bool operator==(const Level& other) const;
};

struct EditorState {
    std::int16_t current_stage = 0;
    std::int16_t cursor_column = 0;
    std::int16_t cursor_row = 0;
    std::int16_t scroll_column = 0;
    std::int16_t picker_x = 0;
    std::int16_t picker_y = 0;
    // The picker cursor as the last frame drew it. Starting apart from
    // picker_x makes the first frame draw the picker cursor.
    std::int16_t previous_picker_x = 1;
    std::int16_t previous_picker_y = 0;
    std::int16_t selected_tile = 0;      // what Space and fill_row place
    bool operator==(const EditorState&) const = default;
};

// A 4 x 4 stamp, row by row from the top; EMPTY_TILE is a hole.
constexpr int BRUSH_SIZE = 4;
constexpr int BRUSH_COUNT = 8;
struct Brush {
    TileCode cells[BRUSH_SIZE][BRUSH_SIZE];
};
extern const std::array<Brush, BRUSH_COUNT> BRUSHES;

// All 20 stages back to width 16, time 0, task 0, as a fresh Level has them.
void reset_stages(Level& level);

// The grid operations act on the cell under the stage cursor, in the current
// stage. Writes that would fall outside the grid (a brush above row 0, a
// partner right of column 127) are dropped.
void place_selected_tile(Level& level, const EditorState& state);   // with the pairing rules
void place_code(Level& level, const EditorState& state, TileCode code);
void clear_cell(Level& level, const EditorState& state);
void fill_row(Level& level, const EditorState& state);   // columns 0..width-1 of the cursor row
void stamp_brush(Level& level, const EditorState& state, int brush);   // bottom-left on the cursor

// Insert an empty stage at the current one (refused at 20 stages), or remove
// the current stage (refused at one); both put the cursor at the stage start.
void insert_stage(Level& level, EditorState& state);
void delete_stage(Level& level, EditorState& state);

// Whether the model keeps the bounds that the editor's commands keep, and
// loading a file must keep too; `why` names the first field out of them.
// The current stage may stand at or past the count after F9 dropped it.
struct ModelCheck {
    bool ok;
    std::string why;
};
ModelCheck within_model_bounds(const Level& level, const EditorState& state);

// The name shown for a task number: "NONE", "COLLECT SKYVANE", "TASK 2", ...
const char* task_name(int task);
