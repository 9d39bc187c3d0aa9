// editing.h -- where the editor's cursors stand, and the editing operations
// that change a level at the stage cursor.
//
// An EditorState is a plain value like the Level: copied and compared with
// ==. The key commands call the operations below, the screen shows them.
#pragma once

#include <array>
#include <string>

#include "level/level.h"

constexpr int VIEW_COLUMNS = 16;  // columns the stage view shows at once
constexpr int MAX_SCROLL_COLUMN = GRID_COLUMNS - VIEW_COLUMNS;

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
    std::int16_t selected_tile = 0;  // what Space and fill_row place
    bool operator==(const EditorState&) const = default;
};

// A 4 x 4 stamp, row by row from the top; EMPTY_TILE is a hole.
constexpr int BRUSH_SIZE = 4;
constexpr int BRUSH_COUNT = 8;
struct Brush {
    TileCode cells[BRUSH_SIZE][BRUSH_SIZE];
};
extern const std::array<Brush, BRUSH_COUNT> BRUSHES;

// The grid operations act on the cell under the stage cursor, in the current
// stage. Writes that would fall outside the grid (a brush above row 0, a
// partner right of column 127) are dropped.
void place_selected_tile(Level& level, const EditorState& state);  // with the pairing rules
void place_code(Level& level, const EditorState& state, TileCode code);
void clear_cell(Level& level, const EditorState& state);
void fill_row(Level& level, const EditorState& state);                // columns 0..width-1 of the cursor row
void stamp_brush(Level& level, const EditorState& state, int brush);  // bottom-left on the cursor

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
