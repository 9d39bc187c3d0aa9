// region_commands.h -- the selection, the clipboard and the stage commands
// of a session: what Shift with a cursor key, Ctrl+C, Ctrl+X, Ctrl+V,
// Shift+Ctrl+V, Ctrl+L, Ctrl+B, Del with a selection, Ctrl+D and
// Ctrl+PgUp / Ctrl+PgDn do, and the mouse's Shift+drag and Ctrl+click.
//
// The operations themselves are regions.h's; here they meet the cursor, the
// current stage and the line of news. A selection lives in the session
// until a cursor key without Shift, a click without Shift (mouse_actions.h),
// the wheel, a change of stage, F3 or a change of the level ends it
// (settle_selection); a Shift+cursor key that widens the stage keeps it. The clipboard lives for the session. Each
// change of the level is one turn, so the undo history makes it one step.
#pragma once

#include "editor/key_commands.h"
#include "editor/session.h"

// The modifier keys held with the input a turn took (the BIOS shift state).
struct HeldModifiers {
    bool shift = false;
    bool ctrl = false;
};
HeldModifiers held_modifiers();

// The command a key runs with the modifiers held: Shift+Ctrl+V pastes with holes.
Command command_with_modifiers(Command command, HeldModifiers held);

// Whether a command moves the stage cursor the way a cursor key does (the
// ones Shift stretches a selection with).
bool is_cursor_move(Command command);

// Before a key's command runs: a cursor key with Shift starts a selection at
// the cursor when none is there; one without Shift, and F3, end it.
void before_key_command(Editor& editor, Command command, HeldModifiers held);
// After it: the selection's far corner follows the cursor.
void after_key_command(Editor& editor, Command command, HeldModifiers held);

// Ctrl+C, Ctrl+X, Ctrl+V (both kinds), Ctrl+L, Ctrl+B, Ctrl+D, Ctrl+PgUp,
// Ctrl+PgDn; what a copy took and why a command did nothing go to the news.
void run_region_command(Editor& editor, Command command);

// Del: with a selection, empties its cells; without, the cursor's cell.
void clear_selection_or_cell(Editor& editor);

// The mouse: a selection from a view cell to another (Shift+drag), the
// clipboard pasted at the cursor (Ctrl+click), a stamp of picker cells
// (Shift+drag in the picker).
void select_cells(Editor& editor, GridCell anchor, GridCell corner);
void paste_at_cursor(Editor& editor, PasteHoles holes);
void take_picker_stamp(Editor& editor, CellRect picker_cells);

// After a turn, with the level and the current stage as the turn found
// them: a change of stage ends the selection, and so does a change of the
// level unless `selecting` says the turn was the selection's own (a
// Shift+cursor key or a Shift+drag that widened the stage).
void settle_selection(Editor& editor, const Level& level_before, int stage_before, bool selecting);
