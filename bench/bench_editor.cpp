// One turn of the editor as the window shows it after a key that changed the
// level: the change kept as an undo step and handed to the recovery copy's
// writer (which writes it on its own thread), the screen drawn, the stage
// cursor, flip, and display memory turned through the DAC into 32-bit pixels.
// Its floor is what no turn can avoid: one 64,000-byte copy and one lookup of
// 64,000 pixels in a 256-colour table. Goal: a turn within 1.5 times the floor.
// The same turn with the largest region commands, a bucket fill of a whole
// stage of 128 columns and a paste of a whole stage: within 2 times the floor.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "editor/commands.h"
#include "editor/editing.h"
#include "editor/editor.h"
#include "editor/screen.h"
#include "editor/unsaved_work.h"
#include "gfx/frame_buffer.h"
#include "level/tile_codes.h"
#include "platform/host_headless.h"
#include "platform/vga.h"

namespace {

// One session for the whole run, as the editor has, keeping its recovery
// copy in a state folder of its own.
Editor& session()
{
    static Editor editor;
    return editor;
}

const ScratchFolder& state_folder()
{
    static const ScratchFolder folder("bench-state");
    return folder;
}

// A level as a user leaves it: titled, several stages, tiles and letters on
// the current one, the cursor well inside a scrolled view. Null, and the
// benchmark skipped, when the editor cannot start.
Editor* start_busy_editor(benchmark::State& state)
{
    static const bool ready = [] {
        const AssetScratch scratch("bench");
        headless_reset();
        return editor_start_up(session()) == StartUpFailure::None;
    }();
    if (!ready) {
        state.SkipWithError("the editor did not start");
        return nullptr;
    }
    Editor& editor = session();
    Level& level = editor.level;
    EditorState& editor_state = editor.state;
    level = Level{};
    editor_state = EditorState{};
    level.title = "THE CASTLE IN THE SKY";
    level.author = "SOMEONE AT SKYVANE";
    level.stage_count = 12;
    for (int s = 0; s < MAX_STAGES; ++s) {
        level.stages[s] = Stage{80, 45, 1};
        for (int c = 0; c < GRID_COLUMNS; ++c)
            for (int r = 0; r < GRID_ROWS; ++r)
                level.grid[s][c][r] = static_cast<TileCode>((s * 7 + c * 3 + r * 11) % 140);
    }
    editor_state.current_stage = 5;
    editor_state.cursor_column = 37;
    editor_state.scroll_column = 30;
    editor_state.cursor_row = 3;
    editor.work.recovery = recovery_file_for(state_folder().path() / "skyvane", state_folder().path(), "bench");
    show_work(editor, begin_work(editor.work, editor.level));
    editor_draw_frame(editor);
    // The window host paints from display memory when flip presents; the
    // headless host's copy of every frame is no part of a turn there.
    headless_capture_frames(false);
    return &editor;
}

// The command of the key: a letter typed over the cursor's cell and taken
// back in turns, so that every turn changes the level.
void change_the_level(Editor& editor)
{
    const EditorState before = editor.state;
    const TileCode cell = editor.level.grid[before.current_stage][before.cursor_column][before.cursor_row];
    constexpr TileCode A = *letter_tile_for('A');
    constexpr TileCode B = *letter_tile_for('B');
    place_code(editor.level, editor.state, cell == A ? B : A);
    show_work(editor, note_turn(editor.work, editor.level, before, editor.state));
}

// The frame after a change, through to the window's picture.
void show_turn_picture(Editor& editor, std::vector<std::uint32_t>& picture)
{
    draw_screen(editor);
    draw_stage_cursor(editor);
    flip();
    vga_picture_argb(picture.data());
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
}

void editor_turn_picture(Editor& editor, std::vector<std::uint32_t>& picture)
{
    change_the_level(editor);
    show_turn_picture(editor, picture);
}

// A region command as the loop runs it, then the frame.
void region_turn_picture(Editor& editor, Command command, std::vector<std::uint32_t>& picture)
{
    const EditorState before = editor.state;
    run_command(editor, command);
    show_work(editor, note_turn(editor.work, editor.level, before, editor.state));
    show_turn_picture(editor, picture);
}

// The current stage 128 columns wide and all of one code, the cursor on it.
void whole_stage_of(Editor& editor, TileCode code)
{
    Stage& stage = editor.level.stages[editor.state.current_stage];
    stage.width = GRID_COLUMNS;
    for (StageColumn& column : editor.level.grid[editor.state.current_stage])
        column.fill(code);
    show_work(editor, note_turn(editor.work, editor.level, editor.state, editor.state));
}

// Ctrl+B over the whole stage, turn by turn between two tiles.
void bucket_fill_turn(Editor& editor, std::vector<std::uint32_t>& picture)
{
    const TileCode cell =
        editor.level.grid[editor.state.current_stage][editor.state.cursor_column][editor.state.cursor_row];
    editor.state.selected_tile = cell == 1 ? 2 : 1;
    region_turn_picture(editor, Command::BucketFill, picture);
}

// Ctrl+V of a whole stage at its bottom-left cell, turn by turn two clipboards.
void paste_turn(Editor& editor, std::vector<std::uint32_t>& picture, const std::array<Clipboard, 2>& clipboards,
                int& next)
{
    editor.clipboard = clipboards[static_cast<std::size_t>(next)];
    next = 1 - next;
    region_turn_picture(editor, Command::Paste, picture);
}

std::array<Clipboard, 2> whole_stage_clipboards()
{
    std::array<Clipboard, 2> clipboards;
    for (int k = 0; k < 2; ++k) {
        Clipboard& clipboard = clipboards[static_cast<std::size_t>(k)];
        clipboard.columns = GRID_COLUMNS;
        clipboard.rows = GRID_ROWS;
        for (int c = 0; c < GRID_COLUMNS; ++c)
            for (int r = 0; r < GRID_ROWS; ++r)
                clipboard.cells[c][r] = static_cast<TileCode>((c * 5 + r * 3 + k * 17) % 110);
    }
    return clipboards;
}

// The floor: the copy flip makes and the DAC lookup the window makes.
struct Floor {
    std::vector<std::uint8_t> from = std::vector<std::uint8_t>(VGA_MEMORY_SIZE);
    std::vector<std::uint8_t> to = std::vector<std::uint8_t>(VGA_MEMORY_SIZE);
    std::array<std::uint32_t, 256> colours{};
    std::vector<std::uint32_t> picture = std::vector<std::uint32_t>(VGA_MEMORY_SIZE);

    Floor()
    {
        std::copy_n(frame_buffer, VGA_MEMORY_SIZE, from.begin());
        for (int i = 0; i < 256; ++i)
            colours[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010101);
    }
    void operator()()
    {
        benchmark::DoNotOptimize(from.data());
        std::memcpy(to.data(), from.data(), VGA_MEMORY_SIZE);
        // Eight pixels a step, as fast a lookup as the turn's own.
        const std::uint8_t* in = to.data();
        std::uint32_t* out = picture.data();
        for (int i = 0; i < VGA_MEMORY_SIZE; i += 8)
            for (int k = i; k < i + 8; ++k)
                out[k] = colours[in[k]];
        benchmark::DoNotOptimize(picture.data());
        benchmark::ClobberMemory();
    }
};

// The picture the turn hands the window must be the one on the display: the
// benchmark refuses to time a conversion that does not match a plain one.
bool picture_matches_display(const std::vector<std::uint32_t>& picture)
{
    const std::uint8_t* memory = vga_display_memory();
    const std::uint8_t* dac = vga_dac();
    for (int i = 0; i < VGA_MEMORY_SIZE; ++i) {
        const std::uint8_t* rgb = dac + 3 * memory[i];
        const auto wide = [](std::uint32_t v) { return v * 4 + v / 16; };
        const std::uint32_t want = 0xFF000000u | wide(rgb[0]) << 16 | wide(rgb[1]) << 8 | wide(rgb[2]);
        if (picture[i] != want)
            return false;
    }
    return true;
}

void BM_EditorTurn(benchmark::State& state)
{
    Editor* started = start_busy_editor(state);
    if (started == nullptr)
        return;
    Editor& editor = *started;
    std::vector<std::uint32_t> picture(VGA_MEMORY_SIZE);
    editor_turn_picture(editor, picture);
    if (!picture_matches_display(picture)) {
        state.SkipWithError("the 32-bit picture differs from display memory through the DAC");
        return;
    }
    for (auto _ : state)
        editor_turn_picture(editor, picture);
}
BENCHMARK(BM_EditorTurn)->Unit(benchmark::kMicrosecond);

void BM_EditorTurnFloor(benchmark::State& state)
{
    if (start_busy_editor(state) == nullptr)
        return;
    Floor floor;
    for (auto _ : state)
        floor();
}
BENCHMARK(BM_EditorTurnFloor)->Unit(benchmark::kMicrosecond);

// Both in turns: ratio is the turn's time over the floor's (goal: <= 1.5).
void BM_EditorTurnOverFloor(benchmark::State& state)
{
    Editor* started = start_busy_editor(state);
    if (started == nullptr)
        return;
    Editor& editor = *started;
    std::vector<std::uint32_t> picture(VGA_MEMORY_SIZE);
    Floor floor;
    time_against_floor(
        state, [&editor, &picture] { editor_turn_picture(editor, picture); }, floor);
}
BENCHMARK(BM_EditorTurnOverFloor)->Unit(benchmark::kMicrosecond);

// Both in turns, as above, with a bucket fill of a whole 8 x 128 stage
// (goal: ratio <= 2).
void BM_BucketFillTurnOverFloor(benchmark::State& state)
{
    Editor* started = start_busy_editor(state);
    if (started == nullptr)
        return;
    Editor& editor = *started;
    whole_stage_of(editor, 1);
    std::vector<std::uint32_t> picture(VGA_MEMORY_SIZE);
    bucket_fill_turn(editor, picture);
    if (editor.level.grid[editor.state.current_stage][GRID_COLUMNS - 1][0] != 2) {
        state.SkipWithError("the bucket fill did not reach the stage's far corner");
        return;
    }
    Floor floor;
    time_against_floor(
        state, [&editor, &picture] { bucket_fill_turn(editor, picture); }, floor);
}
BENCHMARK(BM_BucketFillTurnOverFloor)->Unit(benchmark::kMicrosecond);

// And with a paste of a whole stage at its bottom-left cell (goal: ratio <= 2).
void BM_PasteTurnOverFloor(benchmark::State& state)
{
    Editor* started = start_busy_editor(state);
    if (started == nullptr)
        return;
    Editor& editor = *started;
    whole_stage_of(editor, 1);
    editor.state.cursor_column = 0;
    editor.state.scroll_column = 0;
    editor.state.cursor_row = GRID_ROWS - 1;
    const std::array<Clipboard, 2> clipboards = whole_stage_clipboards();
    int next = 0;
    std::vector<std::uint32_t> picture(VGA_MEMORY_SIZE);
    paste_turn(editor, picture, clipboards, next);
    if (editor.level.grid[editor.state.current_stage] != clipboards[0].cells) {
        state.SkipWithError("the paste did not cover the stage");
        return;
    }
    Floor floor;
    time_against_floor(
        state, [&] { paste_turn(editor, picture, clipboards, next); }, floor);
}
BENCHMARK(BM_PasteTurnOverFloor)->Unit(benchmark::kMicrosecond);

// What a key press costs on the headless host: the whole loop turn, key read
// and command included. Picker and stage cursor both move, so every part of
// the frame is drawn.
void BM_EditorKeyTurn(benchmark::State& state)
{
    Editor* started = start_busy_editor(state);
    if (started == nullptr)
        return;
    Editor& editor = *started;
    bool right = true;
    for (auto _ : state) {
        headless_push_key(right ? 'd' : 'a');
        editor_turn(editor);
        headless_push_extended(right ? SCAN_RIGHT : SCAN_LEFT);
        editor_turn(editor);
        right = !right;
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_EditorKeyTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
