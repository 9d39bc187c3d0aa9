// region_commands.cpp -- the selection, the clipboard and the stage commands of a session.
#include "editor/region_commands.h"

#include "platform/bios.h"

namespace {

GridCell cursor_cell(const EditorState& s) { return {s.cursor_column, s.cursor_row}; }

// The selection's cells, or the cursor's cell when there is none.
CellRect selected_or_cursor(const Editor& editor)
{
    // A selection gives its rectangle. Otherwise the cursor's cell is a one-cell rectangle.
    if (editor.selection)
        return editor.selection->rect();
    const GridCell cursor = cursor_cell(editor.state);
    return {cursor.column, cursor.row, cursor.column, cursor.row};
}

TileCode selected_code(const EditorState& s) { return static_cast<TileCode>(s.selected_tile); }

void copy_selection(Editor& editor)
{
    editor.clipboard = copy_cells(editor.level, editor.state.current_stage, selected_or_cursor(editor));
    // The clipboard takes copy_cells' result even when it is empty. News is only set when
    // something was copied.
    if (!editor.clipboard.empty())
        editor.news = copied_news(editor.clipboard);
}

void cut_selection(Editor& editor)
{
    // The rectangle is taken once, so the cut empties exactly the cells that were copied; the
    // selection then ends.
    const CellRect cells = selected_or_cursor(editor);
    copy_selection(editor);
    fill_cells(editor.level, editor.state.current_stage, cells, EMPTY_TILE);
    editor.selection.reset();
}

void fill_selection(Editor& editor)
{
    if (!editor.selection)
        return;
    fill_cells(editor.level, editor.state.current_stage, editor.selection->rect(), selected_code(editor.state));
    editor.selection.reset();
}

// A refused stage command says why; a done one shows the stage it left.
void stage_command_done(Editor& editor, const Refusal& refusal, int shown_stage)
{
    // A refused command only sets the news and leaves the stage and the selection as they were.
    if (!refusal.empty()) {
        editor.news = refusal;
        return;
    }
    // shown_stage follows the stage the command moved or made. Duplicating stage 3 shows 4, the
    // copy; moving stage 3 earlier shows 2.
    editor.state.current_stage = static_cast<std::int16_t>(shown_stage);
    editor.selection.reset();
}

}  // namespace

HeldModifiers held_modifiers()
{
    // The BIOS shift flags byte gives both modifiers at once.
    const auto flags = static_cast<std::uint8_t>(bios_keyboard(BIOS_READ_SHIFT_FLAGS));
    return {(flags & SHIFT_FLAG_SHIFT) != 0, (flags & SHIFT_FLAG_CTRL) != 0};
}

Command command_with_modifiers(Command command, HeldModifiers held)
{
    // Only Paste changes with Shift; any other command is returned as it came.
    return command == Command::Paste && held.shift ? Command::PasteWithHoles : command;
}

bool is_cursor_move(Command command)
{
    switch (command) {
    case Command::CursorLeft:
    case Command::CursorRight:
    case Command::CursorUp:
    case Command::CursorDown:
    case Command::CursorToStart:
    case Command::CursorToEnd:
    case Command::PageLeft:
    case Command::PageRight: return true;
    default: return false;
    }
}

void before_key_command(Editor& editor, Command command, HeldModifiers held)
{
    // Loading a level or moving without Shift ends any selection before the command runs.
    if (command == Command::LoadLevel || (is_cursor_move(command) && !held.shift)) {
        editor.selection.reset();
        return;
    }
    // Starts a one-cell selection at the cursor. Example: cursor (5,2) with Shift+Right gives
    // anchor (5,2), and after_key_command sets the corner to (6,2).
    if (is_cursor_move(command) && !editor.selection) {
        const GridCell cursor = cursor_cell(editor.state);
        editor.selection = Selection{editor.state.current_stage, cursor, cursor};
    }
}

void after_key_command(Editor& editor, Command command, HeldModifiers held)
{
    if (is_cursor_move(command) && held.shift && editor.selection)
        editor.selection->corner = cursor_cell(editor.state);
}

void run_region_command(Editor& editor, Command command)
{
    EditorState& s = editor.state;
    switch (command) {
    case Command::Copy: copy_selection(editor); break;
    case Command::Cut: cut_selection(editor); break;
    case Command::Paste: paste_at_cursor(editor, PasteHoles::Written); break;
    case Command::PasteWithHoles: paste_at_cursor(editor, PasteHoles::Kept); break;
    case Command::FillSelection: fill_selection(editor); break;
    case Command::BucketFill:
        // Floods from the cursor's cell with the picked tile, on the current stage.
        bucket_fill(editor.level, s.current_stage, cursor_cell(s), selected_code(s));
        editor.selection.reset();
        break;
    case Command::DuplicateStage:
        stage_command_done(editor, duplicate_stage(editor.level, s.current_stage), s.current_stage + 1);
        break;
    case Command::StageEarlier:
        stage_command_done(editor, move_stage(editor.level, s.current_stage, StageMove::Earlier), s.current_stage - 1);
        break;
    case Command::StageLater:
        stage_command_done(editor, move_stage(editor.level, s.current_stage, StageMove::Later), s.current_stage + 1);
        break;
    default: break;
    }
}

void clear_selection_or_cell(Editor& editor)
{
    if (!editor.selection) {
        // Without a selection, clear_cell empties the cursor's cell.
        clear_cell(editor.level, editor.state);
        return;
    }
    fill_cells(editor.level, editor.state.current_stage, editor.selection->rect(), EMPTY_TILE);
    editor.selection.reset();
}

void select_cells(Editor& editor, GridCell anchor, GridCell corner)
{
    editor.selection = Selection{editor.state.current_stage, anchor, corner};
}

void paste_at_cursor(Editor& editor, PasteHoles holes)
{
    // An empty clipboard writes nothing and says so in the news.
    if (editor.clipboard.empty()) {
        editor.news = NOTHING_COPIED;
        return;
    }
    // The clipboard's bottom-left cell lands on the cursor. Parts past the grid edges are dropped.
    paste_cells(editor.level, editor.state.current_stage, cursor_cell(editor.state), editor.clipboard, holes);
    editor.selection.reset();
}

void take_picker_stamp(Editor& editor, CellRect picker_cells)
{
    Clipboard stamp = copy_picker_tiles(picker_cells);
    // An empty stamp leaves the clipboard and the news as they were.
    if (stamp.empty())
        return;
    editor.clipboard = stamp;
    editor.news = copied_news(editor.clipboard);
}

void settle_selection(Editor& editor, const Level& level_before, int stage_before, bool selecting)
{
    if (!editor.selection)
        return;
    // Ends the selection when the stage changed, when it belongs to another stage, or when a turn
    // that was not selecting changed the level.
    if (editor.state.current_stage != stage_before || editor.selection->stage != editor.state.current_stage ||
        (!selecting && !(editor.level == level_before)))
        editor.selection.reset();
}
