// editor.cpp -- start-up, the loop of key commands and the farewell.
#include "editor/editor.h"

#include <cstdio>

#include "editor/key_input.h"
#include "editor/mouse_actions.h"
#include "editor/region_commands.h"
#include "editor/screen.h"
#include "gfx/frame_buffer.h"
#include "platform/host.h"
#include "platform/mouse.h"

StartUpFailure editor_start_up(Editor& editor)
{
    switch (init_graphics()) {
    case GraphicsStart::NoMemory: return StartUpFailure::FrameBufferMemory;
    case GraphicsStart::NoDisplay: return StartUpFailure::NoWindow;
    case GraphicsStart::Ready: break;
    }
    mouse_reset();
    return start_session(editor);
}

StartUpFailure start_session(Editor& editor)
{
    StartUpFailure failure = load_font(editor);
    if (failure == StartUpFailure::None)
        failure = load_tile_sheet(editor);
    if (failure != StartUpFailure::None) {
        text_mode();
        return failure;
    }
    reset_stages(editor.level);
    show_work(editor, begin_work(editor.work, editor.level));
    editor.stroke = MouseStroke{};
    editor.selection.reset();
    return StartUpFailure::None;
}

std::string start_up_failure_line(StartUpFailure failure)
{
    switch (failure) {
    case StartUpFailure::None: return "";
    case StartUpFailure::FrameBufferMemory: return NO_FRAME_BUFFER_MEMORY_LINE;
    case StartUpFailure::NoWindow: return host_video_failure();
    case StartUpFailure::Font: return "Couldn't read STD.FNT!\n";
    case StartUpFailure::TileSheet: return "Couldn't open .PCX file!\n";
    case StartUpFailure::TileMemory: return "Not enough memory for the tile sheet\n";
    }
    return "";
}

void editor_draw_frame(Editor& editor)
{
    EditorState& s = editor.state;
    if (s.picker_x != s.previous_picker_x || s.picker_y != s.previous_picker_y)
        update_picker_cursor(editor);
    draw_screen(editor);
    if (editor.selection)
        draw_selection(editor, *editor.selection);
    draw_stage_cursor(editor);
    if (!editor.news.empty())
        draw_news_line(editor.news);
    flip();
    s.previous_picker_x = s.picker_x;
    s.previous_picker_y = s.picker_y;
}

TurnResult editor_turn(Editor& editor)
{
    editor_draw_frame(editor);
    const Input input = read_input();
    if (input.kind == Input::Kind::Closed)
        return TurnResult::Closed;
    const EditorState before = editor.state;
    // A selection lasts while the level changes only by its own turns.
    std::optional<Level> level_before;
    if (editor.selection)
        level_before = editor.level;
    bool selecting = false;
    TurnResult result = TurnResult::Continue;
    if (input.kind == Input::Kind::Mouse) {
        // A click or the wheel is news too; moving the pointer is not.
        if (input.mouse.action == MouseAction::press || input.mouse.action == MouseAction::wheel)
            editor.news.clear();
        selecting = editor.stroke.kind == MouseStroke::Kind::Select;
        run_mouse_event(editor, input.mouse);
        selecting = selecting || editor.stroke.kind == MouseStroke::Kind::Select;
    } else {
        editor.news.clear();
        // A button let go while its events went to a prompt or the help page.
        end_released_stroke(editor, mouse_state().buttons);
        const std::optional<TileCode> tile = typed_tile(input.key);
        // Shift types the upper-case letters: only the other keys take it as a modifier.
        const HeldModifiers held = tile ? HeldModifiers{} : held_modifiers();
        const Command command = command_with_modifiers(command_for_key(input.key), held);
        // Undo and redo take back whole strokes, and the help page covers the
        // view: a stroke under way ends first.
        if (command == Command::Undo || command == Command::Redo || command == Command::ShowHelp)
            end_stroke(editor);
        // Letters and the four marks type their tile and then act as Right.
        if (tile)
            place_code(editor.level, editor.state, *tile);
        before_key_command(editor, command, held);
        result = run_command(editor, command);
        after_key_command(editor, command, held);
        selecting = held.shift && is_cursor_move(command);
    }
    if (level_before)
        settle_selection(editor, *level_before, before.current_stage, selecting);
    editor.state.selected_tile =
        static_cast<std::int16_t>(editor.state.picker_y * PICKER_COLUMNS + editor.state.picker_x);
    show_work(editor, note_turn(editor.work, editor.level, before, editor.state));
    if (editor.work.unsaved)
        show_work(editor, take_copy_failure(editor.work));
    return result;
}

TurnResult editor_loop(Editor& editor)
{
    TurnResult result = TurnResult::Continue;
    while (result == TurnResult::Continue)
        result = editor_turn(editor);
    return result;
}

void editor_farewell()
{
    text_mode();
    std::fputs(
        "Thanks for using the Skyvane level editor!\n"
        "Skyvane level editor: tiles, font and code by the Skyvane kit team.\n"
        "Run MKLVL.BAT to turn a saved level into a .86s file for your calculator.\n"
        "\n",
        stdout);
    std::fflush(stdout);
}

bool run_editor(Editor& editor)
{
    const StartUpFailure failure = editor_start_up(editor);
    if (failure != StartUpFailure::None) {
        std::fputs(start_up_failure_line(failure).c_str(), stdout);
        std::fflush(stdout);
        return false;
    }
    editor_loop(editor);
    editor_finish(editor);
    return true;
}

void editor_finish(Editor& editor)
{
    // Brought up to date before the farewell, which then says it is there.
    const bool copy_kept = end_work(editor.work);
    editor_farewell();
    if (copy_kept) {
        std::fputs(recovery_farewell_line(editor.work).c_str(), stdout);
        std::fflush(stdout);
    }
}
