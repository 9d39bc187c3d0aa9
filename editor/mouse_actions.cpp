// mouse_actions.cpp -- clicks, drags and the wheel as the key commands they stand for.
#include "editor/mouse_actions.h"

#include <cstdlib>
#include <optional>

#include "editor/commands.h"
#include "editor/mouse_geometry.h"
#include "editor/region_commands.h"

namespace {

using Kind = MouseStroke::Kind;

std::uint8_t bit(MouseButton button) { return static_cast<std::uint8_t>(button); }

PointerPosition position_of(const MouseEvent& event) { return {event.x, event.y}; }

// Runs a cursor command until the cursor stands at target (read back by
// `at`), or the command stops moving it.
template <typename Read>
void step_towards(Editor& editor, int target, Read at, Command forward, Command back)
{
    while (at() != target) {
        const int before = at();
        run_command(editor, at() < target ? forward : back);
        if (at() == before)
            return;
    }
}

// The stage cursor to a column and row by the arrow keys, so the view
// scrolls and the stage widens exactly as they make it.
void move_cursor_to(Editor& editor, int column, int row)
{
    const EditorState& s = editor.state;
    step_towards(
        editor, column, [&s] { return int{s.cursor_column}; }, Command::CursorRight, Command::CursorLeft);
    step_towards(
        editor, row, [&s] { return int{s.cursor_row}; }, Command::CursorDown, Command::CursorUp);
}

void select_picker_cell(EditorState& s, CellPosition cell)
{
    s.picker_x = static_cast<std::int16_t>(cell.column);
    s.picker_y = static_cast<std::int16_t>(cell.row);
}

// Paint or Clear at every cell of the view from the stroke's last cell to
// this one; cells the view does not show are passed over.
void stroke_to(Editor& editor, CellPosition to, bool first)
{
    MouseStroke& stroke = editor.stroke;
    const Command command = stroke.kind == Kind::Paint ? Command::PlaceTile : Command::ClearCell;
    const CellPosition from = first ? to : stroke.last_cell;
    bool skip = !first;  // the last cell was done by the event before
    for (const CellPosition cell : cells_between(from, to)) {
        if (skip) {
            skip = false;
            continue;
        }
        if (!view_shows(cell, editor.state.scroll_column) || cell.column >= GRID_COLUMNS)
            continue;
        move_cursor_to(editor, cell.column, cell.row);
        run_command(editor, command);
    }
    stroke.last_cell = to;
}

// The middle button: the tile in the cell into the picker, if the picker has it.
void pick_from_view(Editor& editor, CellPosition cell)
{
    if (cell.column < 0 || cell.column >= GRID_COLUMNS)
        return;
    const int code = editor.level.grid[editor.state.current_stage][cell.column][cell.row];
    if (code < PICKER_TILES)
        select_picker_cell(editor.state, {code % PICKER_COLUMNS, code / PICKER_COLUMNS});
}

void follow_scroll_bar(Editor& editor, int x)
{
    const Stage& stage = editor.level.stages[editor.state.current_stage];
    move_cursor_to(editor, scroll_bar_column(x, stage.width), editor.state.cursor_row);
}

void begin_stroke(Editor& editor, Kind kind, MouseButton button)
{
    editor.stroke = MouseStroke{kind, bit(button), {}};
    begin_step_group(editor.work, editor.state);  // one stroke is one undo step
}

GridCell grid_cell(CellPosition cell) { return {cell.column, cell.row}; }

// Shift+drag in the view: the cursor to the pointer's cell, the selection
// from the press's cell to it.
void select_to(Editor& editor, PointerPosition p)
{
    const CellPosition cell = nearest_view_cell(p, editor.state.scroll_column);
    move_cursor_to(editor, cell.column, cell.row);
    select_cells(editor, grid_cell(editor.stroke.anchor), grid_cell(cell));
}

void stamp_to(Editor& editor, PointerPosition p)
{
    take_picker_stamp(editor, rect_between(grid_cell(editor.stroke.anchor), grid_cell(nearest_picker_cell(p))));
}

// The left button with Shift or Ctrl held; false when they change nothing
// where it was pressed.
bool press_with_modifiers(Editor& editor, const MouseEvent& event, HeldModifiers held)
{
    const PointerPosition p = position_of(event);
    const std::optional<CellPosition> view_cell = view_cell_at(p, editor.state.scroll_column);
    if (view_cell && view_cell->column < GRID_COLUMNS && held.ctrl) {
        begin_stroke(editor, Kind::Paste, event.button);
        move_cursor_to(editor, view_cell->column, view_cell->row);
        paste_at_cursor(editor, held.shift ? PasteHoles::Kept : PasteHoles::Written);
        return true;
    }
    if (view_cell && view_cell->column < GRID_COLUMNS && held.shift) {
        begin_stroke(editor, Kind::Select, event.button);
        editor.stroke.anchor = *view_cell;
        select_to(editor, p);
        return true;
    }
    if (const std::optional<CellPosition> picker_cell = picker_cell_at(p); picker_cell && held.shift) {
        begin_stroke(editor, Kind::Stamp, event.button);
        editor.stroke.anchor = *picker_cell;
        stamp_to(editor, p);
        return true;
    }
    return false;
}

void press(Editor& editor, const MouseEvent& event)
{
    if (editor.stroke.active())
        return;  // one stroke at a time: another button joins nothing
    const HeldModifiers held = held_modifiers();
    if (event.button == MouseButton::left && (held.shift || held.ctrl) && press_with_modifiers(editor, event, held))
        return;
    editor.selection.reset();
    const PointerPosition p = position_of(event);
    const std::optional<CellPosition> view_cell = view_cell_at(p, editor.state.scroll_column);
    const std::optional<CellPosition> picker_cell = picker_cell_at(p);
    switch (event.button) {
    case MouseButton::left:
    case MouseButton::right:
        if (view_cell) {
            begin_stroke(editor, event.button == MouseButton::left ? Kind::Paint : Kind::Clear, event.button);
            stroke_to(editor, *view_cell, true);
        } else if (event.button == MouseButton::left && picker_cell) {
            begin_stroke(editor, Kind::Pick, event.button);
            select_picker_cell(editor.state, *picker_cell);
        } else if (event.button == MouseButton::left && on_scroll_bar(p)) {
            begin_stroke(editor, Kind::ScrollBar, event.button);
            follow_scroll_bar(editor, p.x);
        }
        break;
    case MouseButton::middle:
        if (view_cell)
            pick_from_view(editor, *view_cell);
        else if (picker_cell)
            select_picker_cell(editor.state, *picker_cell);
        break;
    case MouseButton::none: break;
    }
}

void move(Editor& editor, const MouseEvent& event)
{
    const PointerPosition p = position_of(event);
    switch (editor.stroke.kind) {
    case Kind::None: break;
    case Kind::Paint:
    case Kind::Clear: stroke_to(editor, view_lattice_cell(p, editor.state.scroll_column), false); break;
    case Kind::Pick:
        if (const std::optional<CellPosition> cell = picker_cell_at(p))
            select_picker_cell(editor.state, *cell);
        break;
    case Kind::ScrollBar: follow_scroll_bar(editor, p.x); break;
    case Kind::Select: select_to(editor, p); break;
    case Kind::Paste: break;
    case Kind::Stamp: stamp_to(editor, p); break;
    }
}

// The wheel: down (positive) is Right, up is Left, one column per notch.
void turn_wheel(Editor& editor, int notches)
{
    const Command command = notches > 0 ? Command::CursorRight : Command::CursorLeft;
    for (int i = 0; i < std::abs(notches); ++i)
        run_command(editor, command);
}

}  // namespace

void end_stroke(Editor& editor)
{
    if (!editor.stroke.active())
        return;
    show_work(editor, end_step_group(editor.work, editor.level, editor.state));
    editor.stroke = MouseStroke{};
}

void end_released_stroke(Editor& editor, std::uint8_t buttons)
{
    if (editor.stroke.active() && (buttons & editor.stroke.button) == 0)
        end_stroke(editor);
}

void run_mouse_event(Editor& editor, const MouseEvent& event)
{
    switch (event.action) {
    case MouseAction::press:
        end_released_stroke(editor, static_cast<std::uint8_t>(event.buttons & ~bit(event.button)));
        press(editor, event);
        break;
    case MouseAction::move:
        end_released_stroke(editor, event.buttons);
        move(editor, event);
        break;
    case MouseAction::release:
        if (editor.stroke.active() && bit(event.button) == editor.stroke.button) {
            move(editor, event);  // the release's own position counts
            end_stroke(editor);
        }
        break;
    case MouseAction::wheel:
        editor.selection.reset();  // it moves the cursor as Left and Right do
        turn_wheel(editor, event.wheel);
        break;
    }
}
