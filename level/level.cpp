// level.cpp -- the level model: a fresh level's stages, task names, comparison.
#include "level/level.h"

#include <cstring>
#include <iterator>

// Every stage becomes a default-constructed Stage.
void reset_stages(Level& level) { level.stages.fill(Stage{}); }

const char* task_name(int task)
{
    static const char* const names[] = {"NONE", "COLLECT SKYVANE", "TASK 2", "TASK 3"};
    // A task outside 0..3 gives "TASK ?" rather than reading past the table.
    if (task < 0 || task >= static_cast<int>(std::size(names)))
        return "TASK ?";
    return names[task];
}

bool Level::operator==(const Level& other) const
{
    // The assert shows the grid has no padding, so the byte comparison below sees only cells.
    static_assert(sizeof grid == std::size_t{STAGE_SLOTS} * GRID_COLUMNS * GRID_ROWS, "the grid is one block of bytes");
    return stage_count == other.stage_count && stages == other.stages &&
           std::memcmp(grid.data(), other.grid.data(), sizeof grid) == 0 && title == other.title &&
           author == other.author;
}
