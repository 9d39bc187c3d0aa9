// level.cpp -- the level model and the editing operations on its grid.
#include "editor/level.h"

#include <algorithm>

const std::array<Brush, 8> BRUSHES = {{
    {{{1, 2, 3, 0}, {8, 9, 10, 11}, {4, 5, 6, 7}, {0, 12, 13, 0}}},
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {18, 0, 0, 0}, {19, 0, 0, 0}}},
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {21, 22, 0, 0}, {23, 24, 0, 0}}},
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {33, 34, 35, 36}, {37, 38, 39, 40}}},
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {50, 51, 0, 0}, {52, 53, 0, 0}}},
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {41, 42, 43, 0}, {0, 14, 0, 0}}},
    {{{0, 0, 0, 0}, {44, 59, 0, 0}, {55, 56, 0, 0}, {57, 58, 0, 0}}},
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {16, 17, 16, 17}, {47, 47, 47, 47}}},
}};

namespace {

Stage default_stage() { return Stage{DEFAULT_STAGE_WIDTH, 0, 0}; }

Level fresh_level()
{
    Level fresh{};
    fresh.stage_count = 1;
    fresh.stages.fill(default_stage());
    return fresh;
}

EditorState fresh_state()
{
    EditorState fresh{};
    fresh.previous_picker_x = 1;   // differs from picker_x, so the first frame draws the picker cursor
    return fresh;
}

// Every write into the grid goes through here: a brush or a pairing partner
// that would land outside the grid, or a cursor a loaded file put past
// column 127, writes nothing.
void store_cell(int column, int row, TileCode code)
{
    const int slot = editor_state.current_stage;
    if (slot < 0 || slot >= MAX_STAGES || column < 0 || column >= GRID_COLUMNS || row < 0 ||
        row >= GRID_ROWS)
        return;
    level.grid[slot][column][row] = code;
}

void store_at_cursor(TileCode code) { store_cell(editor_state.cursor_column, editor_state.cursor_row, code); }

// Columns the stage's width covers, held to the grid for widths a file may bring.
int covered_columns(int width) { return std::clamp(width, 0, GRID_COLUMNS); }

// Slot `from` into slot `to`: the source's columns up to its width, then its
// width, task and time. Columns beyond that width keep their old tiles.
void copy_slot(int from, int to)
{
    const int slot_width = from < MAX_STAGES ? level.stages[from].width : DEFAULT_STAGE_WIDTH;
    std::copy_n(level.grid[from].begin(), covered_columns(slot_width), level.grid[to].begin());
    // The spare slot past the last stage has tiles but no stage record:
    // whoever receives it becomes a plain empty stage.
    level.stages[to] = from < MAX_STAGES ? level.stages[from] : default_stage();
}

void cursor_to_stage_start()
{
    editor_state.cursor_row = 0;
    editor_state.scroll_column = 0;
    editor_state.cursor_column = 0;
}

}  // namespace

Level level = fresh_level();
EditorState editor_state = fresh_state();

void reset_model()
{
    level = fresh_level();
    editor_state = fresh_state();
}

void reset_stages() { level.stages.fill(default_stage()); }

void place_selected_tile()
{
    const int tile = editor_state.selected_tile;
    if (tile > 68 && tile < 80)
        store_at_cursor(static_cast<TileCode>(tile & ~1));
    else
        store_at_cursor(static_cast<TileCode>(tile));
    if (tile == 76)
        store_cell(editor_state.cursor_column + 1, editor_state.cursor_row, 78);
    if (tile == 103)
        store_cell(editor_state.cursor_column + 1, editor_state.cursor_row, 104);
}

void place_code(TileCode code) { store_at_cursor(code); }

void clear_cell() { store_at_cursor(0); }

void fill_row()
{
    const int width = covered_columns(level.stages[editor_state.current_stage].width);
    for (int column = 0; column < width; ++column)
        store_cell(column, editor_state.cursor_row, static_cast<TileCode>(editor_state.selected_tile));
}

void stamp_brush(int brush)
{
    const Brush& stamp = BRUSHES[brush];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (stamp.cells[r][c] != 0)
                store_cell(editor_state.cursor_column + c, editor_state.cursor_row - 3 + r, stamp.cells[r][c]);
}

void insert_stage()
{
    if (level.stage_count >= MAX_STAGES)
        return;
    const int current = editor_state.current_stage;
    for (int d = level.stage_count; d >= current + 1; --d)
        copy_slot(d - 1, d);
    ++level.stage_count;
    cursor_to_stage_start();
    level.stages[current] = default_stage();
    for (auto& column : level.grid[current])
        column.fill(0);
}

void delete_stage()
{
    if (level.stage_count <= 1)
        return;
    for (int d = editor_state.current_stage; d <= level.stage_count - 1; ++d)
        copy_slot(d + 1, d);
    --level.stage_count;
    if (editor_state.current_stage + 1 > level.stage_count)
        editor_state.current_stage = static_cast<std::int16_t>(level.stage_count - 1);
    cursor_to_stage_start();
}

const char* task_name(int task)
{
    static const char* const names[] = {"NONE", "COLLECT SKYVANE", "TASK 2", "TASK 3"};
    if (task < 0 || task >= static_cast<int>(std::size(names)))
        return "TASK ?";
    return names[task];
}
