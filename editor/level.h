// level.h -- the level being edited, and where the editor's cursors stand.
//
// One Level and one EditorState live for the whole run; the key commands change
// them, the screen shows them, the project file saves and loads them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

using TileCode = std::uint8_t;

constexpr int MAX_STAGES = 20;
constexpr int STAGE_SLOTS = 21;          // one spare slot, read only by delete_stage
constexpr int GRID_COLUMNS = 128;
constexpr int GRID_ROWS = 8;
constexpr int DEFAULT_STAGE_WIDTH = 16;
constexpr int VIEW_COLUMNS = 16;
constexpr int TILE_COUNT = 150;

struct Stage {
    std::uint8_t width;   // columns 0..width-1 belong to the stage
    std::int16_t time;    // in units of 4 seconds, 0..63
    std::int16_t task;    // 0, 1 or 2 (a loaded file may bring 3)
};

struct Level {
    std::int16_t stage_count;
    std::array<Stage, MAX_STAGES> stages;
    // grid[slot][column][row]; cells beyond a stage's width keep their tiles.
    std::array<std::array<std::array<TileCode, GRID_ROWS>, GRID_COLUMNS>, STAGE_SLOTS> grid;
    std::optional<std::string> title;    // unset until typed or loaded
    std::optional<std::string> author;
};

struct EditorState {
    std::int16_t current_stage;
    std::int16_t cursor_column;
    std::int16_t cursor_row;
    std::int16_t scroll_column;
    std::int16_t picker_x;
    std::int16_t picker_y;
    std::int16_t previous_picker_x;
    std::int16_t previous_picker_y;
    std::int16_t selected_tile;
};

// A 4 x 4 stamp, row by row from the top; 0 is a hole.
struct Brush {
    TileCode cells[4][4];
};
extern const std::array<Brush, 8> BRUSHES;

extern Level level;
extern EditorState editor_state;

// The model as it is at start: all cells 0, one stage, every stage of width
// 16, time 0, task 0, title and author unset, cursors at their start values.
void reset_model();

void reset_stages();
void place_selected_tile();
void place_code(TileCode code);
void clear_cell();
void fill_row();
void stamp_brush(int brush);
void insert_stage();
void delete_stage();

// The name shown for a task number: "NONE", "COLLECT SKYVANE", "TASK 2", ...
const char* task_name(int task);
