// commands.cpp -- what each key command does to the session.
#include "editor/commands.h"

#include "editor/file_commands.h"
#include "editor/help_page.h"
#include "editor/prompt.h"
#include "editor/region_commands.h"

namespace {

// Indexes the stage records by current_stage with no check of its own, so callers rely on it
// staying below MAX_STAGES. After DropLastStage it may stand at or past stage_count, and then this
// is the dropped slot's record.
Stage& current_stage_record(Editor& editor) { return editor.level.stages[editor.state.current_stage]; }

std::int16_t i16(int value) { return static_cast<std::int16_t>(value); }

// The view's last column must lie within the stage.
void widen_to_view(Editor& editor)
{
    Stage& stage = current_stage_record(editor);
    // Grows the stage so the view's last column exists, and never shrinks it. Example:
    // scroll_column 20 needs width 36, so a stage 30 wide becomes 36 and one 40 wide is left
    // alone.
    if (stage.width < editor.state.scroll_column + VIEW_COLUMNS)
        stage.width = static_cast<std::uint8_t>(editor.state.scroll_column + VIEW_COLUMNS);
}

void move_right(Editor& editor)
{
    EditorState& s = editor.state;
    if (s.cursor_column < GRID_COLUMNS - 1)
        ++s.cursor_column;
    // The view scrolls only once the cursor passes its last column. Example: scroll 0 with cursor
    // 15 becomes cursor 16, and 16 - 0 > 15 gives scroll 1.
    if (s.cursor_column - s.scroll_column > VIEW_COLUMNS - 1)
        ++s.scroll_column;
    widen_to_view(editor);
}

void move_left(EditorState& s)
{
    if (s.cursor_column > 0)
        --s.cursor_column;
    // The view follows the cursor only when the cursor steps left of the view's first column.
    if (s.cursor_column < s.scroll_column && s.scroll_column > 0)
        --s.scroll_column;
}

void page_right(Editor& editor)
{
    EditorState& s = editor.state;
    // Below MAX_SCROLL_COLUMN the cursor jumps a whole view right. Either way, the view is then
    // placed so the cursor is its last column. Example: cursor 5 becomes 21 with scroll 6.
    if (s.cursor_column < MAX_SCROLL_COLUMN)
        s.cursor_column = i16(s.cursor_column + VIEW_COLUMNS);
    s.scroll_column = i16(s.cursor_column - (VIEW_COLUMNS - 1));
    widen_to_view(editor);
}

void page_left(EditorState& s)
{
    // The cursor moves back a view only from column 15 or later, and the view then starts at the
    // cursor. Example: cursor 21 gives cursor 5 and scroll 5, while cursor 10 stays with scroll
    // 10.
    if (s.cursor_column > VIEW_COLUMNS - 1)
        s.cursor_column = i16(s.cursor_column - VIEW_COLUMNS);
    s.scroll_column = s.cursor_column;
}

void move_to_end(Editor& editor)
{
    const Stage& stage = current_stage_record(editor);
    // Puts the cursor on the stage's last column with the view ending there. Example: width 40
    // gives cursor 39 and scroll 24.
    editor.state.cursor_column = i16(stage.width - 1);
    editor.state.scroll_column = i16(stage.width - VIEW_COLUMNS);
}

void widen_stage(Stage& stage)
{
    // Unlike cursor moves, widening stops at MAX_WIDENED_WIDTH.
    if (stage.width < MAX_WIDENED_WIDTH)
        ++stage.width;
}

void narrow_stage(Editor& editor)
{
    Stage& stage = current_stage_record(editor);
    // At MIN_STAGE_WIDTH the stage is left as it is. Otherwise the cursor and view step left with
    // the width, each stopping at 0.
    if (stage.width <= MIN_STAGE_WIDTH)
        return;
    --stage.width;
    if (editor.state.scroll_column > 0)
        --editor.state.scroll_column;
    if (editor.state.cursor_column > 0)
        --editor.state.cursor_column;
}

void go_to_stage(EditorState& s, int stage)
{
    // Moves to column 0 of the other stage; cursor_row is kept.
    s.current_stage = i16(stage);
    s.scroll_column = 0;
    s.cursor_column = 0;
}

// Time and task both wrap. time_up goes from MAX_TIME to 0, time_down from 0 to MAX_TIME, and a
// task at or past TASK_CYCLE - 1, as a loaded file may bring, goes to 0.
void time_up(Stage& stage) { stage.time = i16(stage.time >= MAX_TIME ? 0 : stage.time + 1); }
void time_down(Stage& stage) { stage.time = i16(stage.time <= 0 ? MAX_TIME : stage.time - 1); }
void next_task(Stage& stage) { stage.task = i16(stage.task >= TASK_CYCLE - 1 ? 0 : stage.task + 1); }

// Save and load keep quiet either way; the next frame shows what they did.
TurnResult after_prompt(bool answered) { return answered ? TurnResult::Continue : TurnResult::Closed; }

}  // namespace

TurnResult run_command(Editor& editor, Command command)
{
    Level& level = editor.level;
    EditorState& s = editor.state;
    // Taken once before the switch. Only the cases that edit the current stage's record use it,
    // and none of them moves current_stage.
    Stage& stage = current_stage_record(editor);
    switch (command) {
    case Command::None: break;
    case Command::Quit: return TurnResult::Quit;
    case Command::PlaceTile: place_selected_tile(level, s); break;
    case Command::WidenStage: widen_stage(stage); break;
    case Command::NarrowStage: narrow_stage(editor); break;
    case Command::StampBrush0:
    case Command::StampBrush1:
    case Command::StampBrush2:
    case Command::StampBrush3:
    case Command::StampBrush4:
    case Command::StampBrush5:
    case Command::StampBrush6:
    case Command::StampBrush7: stamp_brush(level, s, brush_of(command)); break;
    case Command::TitleAndAuthor: return after_prompt(enter_title_and_author(level));
    // A save or load that comes back empty ends the loop as Closed.
    case Command::SaveLevel: return after_prompt(save_level(editor).has_value());
    case Command::LoadLevel: return after_prompt(load_level(editor).has_value());
    case Command::DeleteStage: delete_stage(level, s); break;
    case Command::InsertStage: insert_stage(level, s); break;
    case Command::PreviousStage:
        if (s.current_stage > 0)
            go_to_stage(s, s.current_stage - 1);
        break;
    case Command::NextStage:
        // The last stage is stage_count - 1, so NextStage never goes past the count.
        if (s.current_stage < level.stage_count - 1)
            go_to_stage(s, s.current_stage + 1);
        break;
    case Command::DropLastStage:
        // The slot keeps its tiles, and the current stage may now be past the count.
        if (level.stage_count > 1)
            --level.stage_count;
        break;
    case Command::AddStage:
        // Only the count grows, so the new last stage shows whatever tiles and record its slot
        // still holds.
        if (level.stage_count < MAX_STAGES)
            ++level.stage_count;
        break;
    case Command::CursorToStart:
        s.cursor_column = 0;
        s.scroll_column = 0;
        break;
    case Command::CursorUp:
        if (s.cursor_row > 0)
            --s.cursor_row;
        break;
    case Command::PageRight: page_right(editor); break;
    case Command::CursorLeft: move_left(s); break;
    case Command::CursorRight: move_right(editor); break;
    case Command::CursorToEnd: move_to_end(editor); break;
    case Command::CursorDown:
        if (s.cursor_row < GRID_ROWS - 1)
            ++s.cursor_row;
        break;
    case Command::PageLeft: page_left(s); break;
    case Command::ClearCell: clear_selection_or_cell(editor); break;
    case Command::PickerLeft:
        if (s.picker_x > 0)
            --s.picker_x;
        break;
    case Command::PickerRight:
        if (s.picker_x < PICKER_COLUMNS - 1)
            ++s.picker_x;
        break;
    case Command::FillRow: fill_row(level, s); break;
    case Command::PickerDown:
        if (s.picker_y < PICKER_ROWS - 1)
            ++s.picker_y;
        break;
    case Command::NextTask: next_task(stage); break;
    case Command::TimeDown: time_down(stage); break;
    case Command::PickerUp:
        if (s.picker_y > 0)
            --s.picker_y;
        break;
    case Command::TimeUp: time_up(stage); break;
    // Undo and redo restore the level and cursors, then show_work reports the result.
    case Command::Undo: show_work(editor, undo_step(editor.work, editor.level, s)); break;
    case Command::Redo: show_work(editor, redo_step(editor.work, editor.level, s)); break;
    case Command::ShowHelp: return after_prompt(show_help_page());
    case Command::Copy:
    case Command::Cut:
    case Command::Paste:
    case Command::PasteWithHoles:
    case Command::FillSelection:
    case Command::BucketFill:
    case Command::DuplicateStage:
    case Command::StageEarlier:
    // These pass the command itself on, and run_region_command picks the action from it.
    case Command::StageLater: run_region_command(editor, command); break;
    }
    // Every case that did not return above keeps the loop going.
    return TurnResult::Continue;
}
