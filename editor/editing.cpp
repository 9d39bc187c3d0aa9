// editing.cpp -- the editing operations on the level's grid at the cursors.
#include "editor/editing.h"

#include <algorithm>
#include <cstring>

const std::array<Brush, BRUSH_COUNT> BRUSHES = {{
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

// Every write into the grid goes through here: a brush or a pairing partner
// that would land outside the grid, or a cursor a loaded file put past
// column 127, writes nothing.
void store_cell(Level& level, const EditorState& state, int column, int row, TileCode code)
{
    const int slot = state.current_stage;
    if (slot < 0 || slot >= MAX_STAGES || column < 0 || column >= GRID_COLUMNS || row < 0 || row >= GRID_ROWS)
        return;
    level.grid[slot][column][row] = code;
}

void store_at_cursor(Level& level, const EditorState& state, TileCode code)
{
    store_cell(level, state, state.cursor_column, state.cursor_row, code);
}

// Columns the stage's width covers, held to the grid for widths a file may bring.
int covered_columns(int width) { return std::clamp(width, 0, GRID_COLUMNS); }

// Slot `from` into slot `to`: the source's columns up to its width, then its
// width, task and time. Columns beyond that width keep their old tiles.
void copy_slot(Level& level, int from, int to)
{
    const int slot_width = from < MAX_STAGES ? level.stages[from].width : DEFAULT_STAGE_WIDTH;
    std::copy_n(level.grid[from].begin(), covered_columns(slot_width), level.grid[to].begin());
    // The spare slot past the last stage has tiles but no stage record:
    // whoever receives it becomes a plain empty stage.
    level.stages[to] = from < MAX_STAGES ? level.stages[from] : Stage{};
}

void cursor_to_stage_start(EditorState& state)
{
    state.cursor_row = 0;
    state.scroll_column = 0;
    state.cursor_column = 0;
}

std::string out_of(const char* what, int value) { return std::string(what) + " is " + std::to_string(value); }

}  // namespace

void place_selected_tile(Level& level, const EditorState& state)
{
    const int tile = state.selected_tile;
    if (tile > PAIRED_BELOW && tile < PAIRED_ABOVE)
        store_at_cursor(level, state, static_cast<TileCode>(tile & ~1));
    else
        store_at_cursor(level, state, static_cast<TileCode>(tile));
    for (const RightPartner& pair : RIGHT_PARTNERS)
        if (tile == pair.tile)
            store_cell(level, state, state.cursor_column + 1, state.cursor_row, pair.partner);
}

void place_code(Level& level, const EditorState& state, TileCode code) { store_at_cursor(level, state, code); }

void clear_cell(Level& level, const EditorState& state) { store_at_cursor(level, state, EMPTY_TILE); }

void fill_row(Level& level, const EditorState& state)
{
    const int width = covered_columns(level.stages[state.current_stage].width);
    for (int column = 0; column < width; ++column)
        store_cell(level, state, column, state.cursor_row, static_cast<TileCode>(state.selected_tile));
}

void stamp_brush(Level& level, const EditorState& state, int brush)
{
    const Brush& stamp = BRUSHES[brush];
    // The brush's bottom row lands on the cursor row.
    const int top_row = state.cursor_row - (BRUSH_SIZE - 1);
    for (int c = 0; c < BRUSH_SIZE; ++c)
        for (int r = 0; r < BRUSH_SIZE; ++r)
            if (stamp.cells[r][c] != EMPTY_TILE)
                store_cell(level, state, state.cursor_column + c, top_row + r, stamp.cells[r][c]);
}

void insert_stage(Level& level, EditorState& state)
{
    if (level.stage_count >= MAX_STAGES)
        return;
    const int current = state.current_stage;
    for (int d = level.stage_count; d >= current + 1; --d)
        copy_slot(level, d - 1, d);
    ++level.stage_count;
    cursor_to_stage_start(state);
    level.stages[current] = Stage{};
    level.grid[current] = StageSlot{};
}

void delete_stage(Level& level, EditorState& state)
{
    if (level.stage_count <= 1)
        return;
    for (int d = state.current_stage; d <= level.stage_count - 1; ++d)
        copy_slot(level, d + 1, d);
    --level.stage_count;
    if (state.current_stage + 1 > level.stage_count)
        state.current_stage = static_cast<std::int16_t>(level.stage_count - 1);
    cursor_to_stage_start(state);
}

ModelCheck within_model_bounds(const Level& level, const EditorState& state)
{
    const auto fault = [](std::string why) { return ModelCheck{false, std::move(why)}; };
    if (level.stage_count < 1 || level.stage_count > MAX_STAGES)
        return fault(out_of("stage_count", level.stage_count));
    if (state.current_stage < 0 || state.current_stage >= MAX_STAGES)
        return fault(out_of("current_stage", state.current_stage));
    if (state.cursor_column < 0 || state.cursor_column >= GRID_COLUMNS)
        return fault(out_of("cursor_column", state.cursor_column));
    if (state.cursor_row < 0 || state.cursor_row >= GRID_ROWS)
        return fault(out_of("cursor_row", state.cursor_row));
    if (state.scroll_column < 0 || state.scroll_column > MAX_SCROLL_COLUMN)
        return fault(out_of("scroll_column", state.scroll_column));
    // The view always holds the cursor.
    const int in_view = state.cursor_column - state.scroll_column;
    if (in_view < 0 || in_view >= VIEW_COLUMNS)
        return fault(out_of("cursor_column - scroll_column", in_view));
    for (int s = 0; s < MAX_STAGES; ++s) {
        const Stage& stage = level.stages[s];
        const std::string which = "stage " + std::to_string(s) + " ";
        if (stage.width < MIN_STAGE_WIDTH || stage.width > MAX_STAGE_WIDTH)
            return fault(out_of((which + "width").c_str(), stage.width));
        if (stage.time < 0 || stage.time > MAX_TIME)
            return fault(out_of((which + "time").c_str(), stage.time));
        if (stage.task < 0 || stage.task > MAX_LOADED_TASK)
            return fault(out_of((which + "task").c_str(), stage.task));
    }
    if (state.picker_x < 0 || state.picker_x >= PICKER_COLUMNS)
        return fault(out_of("picker_x", state.picker_x));
    if (state.picker_y < 0 || state.picker_y >= PICKER_ROWS)
        return fault(out_of("picker_y", state.picker_y));
    return {true, ""};
}
