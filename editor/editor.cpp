// editor.cpp -- start-up, the loop of key commands and the farewell.
#include "editor/editor.h"

#include <cstdio>
#include <cstdlib>

#include "editor/file_commands.h"
#include "editor/level.h"
#include "editor/screen.h"
#include "gfx/frame_buffer.h"
#include "gfx/shapes.h"
#include "platform/bios.h"
#include "platform/keyboard.h"

namespace {

constexpr std::int16_t KEY_ESCAPE = 27;
constexpr std::int16_t KEY_RIGHT = 0x4D;

Stage& current_stage_record() { return level.stages[editor_state.current_stage]; }

// The view's last column must lie within the stage.
void widen_to_view()
{
    Stage& stage = current_stage_record();
    if (stage.width < editor_state.scroll_column + VIEW_COLUMNS)
        stage.width = static_cast<std::uint8_t>(editor_state.scroll_column + VIEW_COLUMNS);
}

void move_right()
{
    EditorState& s = editor_state;
    if (s.cursor_column < GRID_COLUMNS - 1)
        ++s.cursor_column;
    if (s.cursor_column - s.scroll_column > VIEW_COLUMNS - 1)
        ++s.scroll_column;
    widen_to_view();
}

void move_left()
{
    EditorState& s = editor_state;
    if (s.cursor_column > 0)
        --s.cursor_column;
    if (s.cursor_column < s.scroll_column && s.scroll_column > 0)
        --s.scroll_column;
}

void page_right()
{
    EditorState& s = editor_state;
    if (s.cursor_column < GRID_COLUMNS - VIEW_COLUMNS)
        s.cursor_column = static_cast<std::int16_t>(s.cursor_column + VIEW_COLUMNS);
    s.scroll_column = static_cast<std::int16_t>(s.cursor_column - (VIEW_COLUMNS - 1));
    widen_to_view();
}

void page_left()
{
    EditorState& s = editor_state;
    if (s.cursor_column > VIEW_COLUMNS - 1)
        s.cursor_column = static_cast<std::int16_t>(s.cursor_column - VIEW_COLUMNS);
    s.scroll_column = s.cursor_column;
}

void narrow_stage()
{
    Stage& stage = current_stage_record();
    if (stage.width <= DEFAULT_STAGE_WIDTH)
        return;
    --stage.width;
    if (editor_state.scroll_column > 0)
        --editor_state.scroll_column;
    if (editor_state.cursor_column > 0)
        --editor_state.cursor_column;
}

void go_to_stage(int stage)
{
    editor_state.current_stage = static_cast<std::int16_t>(stage);
    editor_state.scroll_column = 0;
    editor_state.cursor_column = 0;
}

// Letters and the four marks type their tile and then act as Right.
std::int16_t type_character(std::int16_t code)
{
    if (code >= 'A' && code <= 'Z') {
        place_code(static_cast<TileCode>(code + 45));
        return KEY_RIGHT;
    }
    switch (code) {
    case '!': place_code(139); return KEY_RIGHT;
    case ',': place_code(137); return KEY_RIGHT;
    case '.': place_code(136); return KEY_RIGHT;
    case '?': place_code(138); return KEY_RIGHT;
    default: return code;
    }
}

}  // namespace

std::int16_t read_char()
{
    const int code = kbd_getch();
    if (code == KBD_CLOSED) {
        editor_farewell();
        std::exit(0);
    }
    return static_cast<std::int16_t>(code);
}

void run_command(std::int16_t code)
{
    EditorState& s = editor_state;
    Stage& stage = current_stage_record();
    switch (code) {
    case 0x20: place_selected_tile(); break;
    case 0x2B:
        if (stage.width < 112)
            ++stage.width;
        break;
    case 0x2D: narrow_stage(); break;
    case 0x30: case 0x31: case 0x32: case 0x33:
    case 0x34: case 0x35: case 0x36: case 0x37:
        stamp_brush(code - 0x30);
        break;
    case 0x3B: enter_title_and_author(); break;
    // Save and load keep quiet either way; the next frame shows what they did.
    case 0x3C: save_level(); break;
    case 0x3D: load_level(); break;
    case 0x3F: delete_stage(); break;
    case 0x40: insert_stage(); break;
    case 0x41:
        if (s.current_stage > 0)
            go_to_stage(s.current_stage - 1);
        break;
    case 0x42:
        if (s.current_stage < level.stage_count - 1)
            go_to_stage(s.current_stage + 1);
        break;
    case 0x43:
        if (level.stage_count > 1)
            --level.stage_count;
        break;
    case 0x44:
        if (level.stage_count < MAX_STAGES)
            ++level.stage_count;
        break;
    case 0x47:
        s.cursor_column = 0;
        s.scroll_column = 0;
        break;
    case 0x48:
        if (s.cursor_row > 0)
            --s.cursor_row;
        break;
    case 0x49: page_right(); break;
    case 0x4B: move_left(); break;
    case 0x4D: move_right(); break;
    case 0x4F:
        s.cursor_column = static_cast<std::int16_t>(stage.width - 1);
        s.scroll_column = static_cast<std::int16_t>(stage.width - VIEW_COLUMNS);
        break;
    case 0x50:
        if (s.cursor_row < GRID_ROWS - 1)
            ++s.cursor_row;
        break;
    case 0x51: page_left(); break;
    case 0x53: clear_cell(); break;
    case 0x61:
        if (s.picker_x > 0)
            --s.picker_x;
        break;
    case 0x64:
        if (s.picker_x < 9)
            ++s.picker_x;
        break;
    case 0x6C: fill_row(); break;
    case 0x73:
        if (s.picker_y < 10)
            ++s.picker_y;
        break;
    case 0x74: stage.task = static_cast<std::int16_t>(stage.task >= 2 ? 0 : stage.task + 1); break;
    case 0x75: stage.time = static_cast<std::int16_t>(stage.time <= 0 ? 63 : stage.time - 1); break;
    case 0x77:
        if (s.picker_y > 0)
            --s.picker_y;
        break;
    case 0x7A: stage.time = static_cast<std::int16_t>(stage.time >= 63 ? 0 : stage.time + 1); break;
    default: break;
    }
}

void editor_start_up()
{
    // The frame buffer is taken once per process; a test that restarted the
    // machine gets the same buffer back in a fresh mode 0x13.
    if (frame_buffer == nullptr) {
        init_graphics();
    } else {
        set_clip(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
        clear_buffer(0);
        bios_video(0x0013);
    }
    load_font();
    load_tile_sheet();
    reset_stages();
}

void editor_draw_frame()
{
    EditorState& s = editor_state;
    if (s.picker_x != s.previous_picker_x || s.picker_y != s.previous_picker_y)
        update_picker_cursor();
    draw_screen();
    draw_stage_cursor();
    flip();
    s.previous_picker_x = s.picker_x;
    s.previous_picker_y = s.picker_y;
}

bool editor_turn()
{
    editor_draw_frame();
    std::int16_t code = read_char();
    if (code == 0)
        code = read_char();
    else
        code = type_character(code);
    run_command(code);
    editor_state.selected_tile = static_cast<std::int16_t>(editor_state.picker_y * 10 + editor_state.picker_x);
    return code != KEY_ESCAPE;
}

void editor_farewell()
{
    text_mode();
    std::fputs("Thanks for using the Skyvane level editor!\n"
               "Skyvane level editor: tiles, font and code by the Skyvane kit team.\n"
               "Run MKLVL.BAT to turn a saved level into a .86s file for your calculator.\n"
               "\n",
               stdout);
    std::fflush(stdout);
}

int editor_main()
{
    editor_start_up();
    while (editor_turn()) {
    }
    editor_farewell();
    return 0;
}
