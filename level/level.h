// level.h -- a Skyvane level: up to 20 stages of 8 rows by up to 128 columns
// of tile codes, each stage with its width, time limit and task, and the
// level's title and author.
//
// A Level is a plain value: a fresh one is the level as the editor starts,
// and two can be copied and compared with ==. The editor changes it, the
// level format saves and loads it, the tools read and write it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "level/tile_codes.h"

constexpr int MAX_STAGES = 20;
constexpr int STAGE_SLOTS = 21;  // one spare slot, read only by delete_stage
constexpr int GRID_COLUMNS = 128;
constexpr int GRID_ROWS = 8;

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
    std::uint8_t width = DEFAULT_STAGE_WIDTH;  // columns 0..width-1 belong to the stage
    std::int16_t time = 0;                     // in steps of TIME_STEP_SECONDS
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
    std::optional<std::string> title;  // unset until typed or loaded
    std::optional<std::string> author;
    // Every field; the grid as one block of bytes, many times faster than
    // cell by cell (the editor compares levels after every change).
    bool operator==(const Level& other) const;
};

// All 20 stages back to width 16, time 0, task 0, as a fresh Level has them.
void reset_stages(Level& level);

// The name shown for a task number: "NONE", "COLLECT SKYVANE", "TASK 2", ...
const char* task_name(int task);
